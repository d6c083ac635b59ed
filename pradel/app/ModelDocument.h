#pragma once
// The application framework's document for one model window: owns the model (CPradelDoc), hands
// the model its list of views, keeps the two modified flags in step, and reads and writes ".ads"
// files. The structure view's part of a file (ViewBlock) goes to and comes from the document's
// structure view when it has one; the document keeps the last block read or written meanwhile.
#include "platform/qt/Document.h"
#include "pradel/doc/ModelDocSeam.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/doc/ViewBlock.h"

class CModelDocument : public platform::Document, private IModelViewList {
    Q_OBJECT
public:
    CModelDocument();
    ~CModelDocument() override;

    CPradelDoc& Model() { return m_model; }
    const CPradelDoc& Model() const { return m_model; }

    bool Load(std::istream& in, std::string& detail) override;
    bool Save(std::ostream& out, std::string& detail) override;

    const ViewBlock& StoredViewBlock() const { return m_viewBlock; }

    // The model of the active model window of the running main window, or null.
    static CPradelDoc* ActiveModel();

private:
    std::vector<CModelViewBase*> Views() const override;

    CPradelDoc m_model;
    ViewBlock m_viewBlock;
};
