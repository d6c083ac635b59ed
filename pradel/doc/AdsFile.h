#pragma once
// The ".ads" model file: the structure view's block followed by the drawn model (points, lines,
// storeys, both panel lists, slabs), as raw little-endian values with no header. Meshes, substructures,
// analysis nodes, loads, selections, openings, results and the analysis settings are not stored.
#include "pradel/doc/PradelDoc.h"
#include "pradel/doc/ViewBlock.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// The text shown for a file that is not a model file.
inline constexpr const char* kUnexpectedFileFormat = "Unexpected file format.";
inline constexpr const char* kFailedToOpenDocument = "Failed to open document.";
inline constexpr const char* kFailedToSaveDocument = "Failed to save document.";

// Largest record id or storey number a file may hold; keeps every later "largest id + 1" in range.
inline constexpr int kMaxRecordId = 1 << 30;
// Largest file the loader reads (a model of millions of points stays far below it).
inline constexpr std::size_t kMaxAdsFileBytes = std::size_t{256} << 20;

// Said once after a load that kept panels whose corners name no point, followed by the list of them.
inline constexpr const char* kPanelsDropped =
    "다음 벽 패널은 모서리 점 번호가 모델에 없어 그리지도 해석하지도 않습니다. 층 올리기를 다시 하면 "
    "선에서 새로 만들어집니다.";

struct AdsResult {
    bool ok = true;
    std::string message; // the text for the user; empty on success
    std::string detail;  // the file, the byte offset and what is wrong, for logs and tests
    std::string warning; // after a successful load: what the file holds that cannot be used (empty: nothing)
};

// The whole file image of a model and its view block.
std::vector<unsigned char> EncodeAds(const CPradelDoc& doc, const ViewBlock& view);

// Reads a whole file image. Everything is checked before anything is allocated or changed: on a
// damaged image (a value missing or out of range, or bytes left after the slab list, which ends every
// model) the result is kUnexpectedFileFormat, the detail gives the byte offset, and doc and view are
// untouched. On success the
// stored lists of doc and the view block are replaced by the file's, lines get their end-point ids
// back from the points, m_unitPlanesIdx is rebuilt from the panels' corner ids (panels with a corner
// that names no point stay, marked unusable, and `warning` names them after kPanelsDropped), a grid with only one
// coordinate list loses both, and the document counts as unmodified. `name` labels the detail text (empty: the reason
// alone).
AdsResult DecodeAds(const unsigned char* data, std::size_t size, CPradelDoc& doc, ViewBlock& view,
                    const std::string& name = "model");

// Stream forms for the application framework, which opens and replaces the file itself. Reading
// takes at most kMaxAdsFileBytes + 1 bytes from the stream; a stream that can seek is measured first,
// and one larger than that is refused before a byte is read.
AdsResult ReadAds(std::istream& in, CPradelDoc& doc, ViewBlock& view, const std::string& name = "model");
AdsResult WriteAds(std::ostream& out, const CPradelDoc& doc, const ViewBlock& view, const std::string& name = "model");

// Writes the file through a temporary of this save's own beside it (platform::ReplaceFile), so that a
// failed write never leaves a damaged file under the name and two saves never mix; a failure names
// `path` with the system's reason. On success the document counts as unmodified.
AdsResult SaveAdsFile(const std::string& path, CPradelDoc& doc, const ViewBlock& view);

// Reads a file into doc and view (see DecodeAds); doc is normally freshly constructed. Only a regular
// file is opened (a pipe or device is refused at once, a folder with the system's reason), and one
// larger than kMaxAdsFileBytes is refused by its size, unread.
AdsResult LoadAdsFile(const std::string& path, CPradelDoc& doc, ViewBlock& view);
