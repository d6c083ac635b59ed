// libFuzzer target over the model-file loader. Any input must be either refused with the format
// message, leaving the document untouched, or loaded into a consistent model that saves and loads back
// to the same bytes.
#include "pradel/doc/AdsFile.h"

#include <cstddef>
#include <cstdint>

namespace {
void Check(bool ok)
{
    if (!ok) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPradelDoc doc;
    ViewBlock view;
    const AdsResult r = DecodeAds(data, size, doc, view);
    if (!r.ok) {
        Check(r.message == kUnexpectedFileFormat);
        Check(doc.m_planPoints.empty() && doc.m_unitPlanes.empty() && view == ViewBlock{});
        return 0;
    }
    Check(doc.m_unitPlanesIdx.size() == doc.m_unitPlanes.size());
    for (const UnitPlane& u : doc.m_unitPlanesIdx)
        for (int k = 0; k < 4; ++k) Check(!u.usable || doc.PanelCorner(u, k) != nullptr);
    Check(view.m_gridX.empty() == view.m_gridY.empty());
    Check(NextId(doc.m_planPoints) > 0 && NextId(doc.m_planLines) > 0 && NextId(doc.m_unitPlanes) > 0);

    const std::vector<unsigned char> saved = EncodeAds(doc, view);
    CPradelDoc again;
    ViewBlock againView;
    Check(DecodeAds(saved.data(), saved.size(), again, againView).ok);
    Check(EncodeAds(again, againView) == saved);
    return 0;
}
