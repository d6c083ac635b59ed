#pragma once
// What the analysis commands and the result readers need of the post-processing windows of a model
// (the mode tree and the post-processing panel), so that they reach them through the document's view
// list without depending on their widgets. No Qt.
#include <string>

namespace analysis {

// The mode tree's list of modes.
class IModeList {
public:
    virtual ~IModeList() = default;
    // Removes every mode entry.
    virtual void RemoveAllModes() = 0;
    // Appends one mode entry with this label.
    virtual void AddMode(const std::string& label) = 0;
};

// The post-processing panel's scale controls, reset after results have been read.
class IPostScales {
public:
    virtual ~IPostScales() = default;
    // After displacements were read (the view's m_maxDisp is up to date).
    virtual void SetDisplacementScaleRange() = 0;
    // After a mode shape was read.
    virtual void SetModeShapeScaleRange() = 0;
    // After the results shown were cleared (ClearResultsShown).
    virtual void ResetAfterResultsCleared() = 0;
};

} // namespace analysis
