#pragma once

class QWidget;

namespace vasko32 {

// Keeps a top-level window above its owner without making it a Qt child: a
// disabled Qt parent would disable the window too, which an owner must not.
// A null owner clears the link.
void MakeTransientFor(QWidget* window, QWidget* owner);

}  // namespace vasko32
