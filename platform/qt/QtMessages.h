#pragma once
#include "platform/Messages.h"

class QWidget;

namespace platform {

// Modal Qt message boxes, parented to the given window (or the active window when null).
class QtMessages final : public IMessages {
public:
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    Answer Show(const std::string& text, Buttons buttons, const std::string& caption = {}) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    QWidget* parent_;
};

} // namespace platform
