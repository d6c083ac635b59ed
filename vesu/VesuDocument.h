#pragma once
// The application framework's document of one Vesu window: owns the plain document (CVesuDoc), opens
// the solver input by its path, and handles "모델이동(&M)" for its view. Nothing is saved: Save and
// Save As are disabled, and Save refuses.
#include "platform/qt/Document.h"
#include "vesu/VesuDoc.h"

class CVesuView;

class CVesuDocument : public platform::Document {
    Q_OBJECT
public:
    CVesuDocument();
    ~CVesuDocument() override;

    CVesuDoc& Model() { return m_doc; }
    // The first of the document's views that is a CVesuView, or null.
    CVesuView* GetVesuView() const;

    bool LoadFile(const std::string& path, std::istream& in, std::string& detail) override;
    bool Load(std::istream& in, std::string& detail) override;
    bool Save(std::ostream& out, std::string& detail) override;

private:
    CVesuDoc m_doc;
};
