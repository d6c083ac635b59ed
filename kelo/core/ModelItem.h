#pragma once

// Root of every solver record, element, definition, placement and of the analysis object.
class CModelItem {
public:
    CModelItem() = default;
    CModelItem(const CModelItem&) = default;
    CModelItem& operator=(const CModelItem&) = default;
    virtual ~CModelItem() = default;
};
