#pragma once
// The "Auto Mesh" dialog: one mesh size (cm), 50 at start. Text that is not a number is refused with
// the framework's prompt, and so is a size that is not positive; the dialog then stays open.
// RunAutoMeshCommand is the structure view's Auto Mesh command: the dialog, then both mesh passes.
#include "platform/qt/Ddx.h"

class CPradelDoc;
struct EstViewState;
class QLineEdit;

inline constexpr const char* kMeshSizeNotPositive = "Please enter a number greater than 0.";

class CAutoMeshDlg : public platform::DataDialog {
    Q_OBJECT
public:
    explicit CAutoMeshDlg(QWidget* parent = nullptr);

    float m_meshSize = 50.0f; // cm

    QLineEdit* m_edit; // the "Mesh Value:" field (control 1003); for tests

    void accept() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};

// Runs the dialog; on OK meshes the model with the size given and shows the mesh. True when the view
// must be redrawn (OK), false when cancelled (nothing changed).
bool RunAutoMeshCommand(QWidget* parent, CPradelDoc& doc, EstViewState& state);
