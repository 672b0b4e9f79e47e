// Small pictures of the speed buttons and the window's icon, drawn in code.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace fa::window {

enum class TGlyph {
  Run,     // a dark green triangle pointing right
  Floppy,  // a floppy disk
  DotPi,   // a small dot followed by pi
  DotE,    // a small dot followed by e
  Plus,
  Minus,  // a dash
  Mult,   // a bold dot
  Div,    // a slash
  Func,   // F
};

// A 16 x 16 picture on a transparent background.
QPixmap GlyphPixmap(TGlyph glyph);
// The application's icon (a sine wave and its stepped approximation), in several sizes.
QIcon AppIcon();
QPixmap AppIconPixmap(int size);

}  // namespace fa::window
