#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstddef>
#include <functional>
#include <variant>
#include <vector>

#include "Colors.h"
#include "Font.h"

class QPainter;

namespace tilemoor {

// The pen that outlines rectangles and draws lines.
struct TPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels; anything below 1 draws as 1
};

enum class TBrushStyle { Solid, Clear };

// The brush that fills rectangles and text boxes. Setting a colour makes a clear brush solid.
class TBrush {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) {
    color_ = color;
    style_ = TBrushStyle::Solid;
  }

  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style) { style_ = style; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::Solid;
};

// Draws on a picture with a pen, a brush and a font that stay set from one call to the next.
//
// All coordinates are logical pixels, origin top left; the picture may hold more device pixels
// per logical pixel. Rectangles and lines are drawn without antialiasing, so every pixel they
// touch gets exactly the pen or brush colour; text may be antialiased. Every drawing call fires
// OnChange when it is done. A QGuiApplication must exist before the first canvas is made.
class TCanvas {
 public:
  explicit TCanvas(QImage& picture);

  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Fills x1 <= x < x2, y1 <= y < y2 with the brush (when solid) and outlines that area with the
  // pen. A one-pixel pen draws the outermost ring of the area; a pen w pixels wide draws a band
  // w pixels wide across each edge, (w - 1) / 2 of them outside the area.
  void Rectangle(int x1, int y1, int x2, int y2);

  // Draws text with the top-left corner of its text cell at (x, y), turned by the font's
  // escapement. A solid brush first fills the text cell (advance width x cell height).
  //
  // In a vertical font ("@" face) the cell is laid out the same way, but each full-width
  // character takes a square of the cell height and lies a quarter turn counterclockwise, top
  // toward the start of the line, centred across the cell; other characters lie along the line
  // as usual. At an escapement of -900 the line runs down from (x, y) with its cell to the left
  // of the point, so the full-width characters stand upright and read top to bottom.
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text) const;   // advance width: the line's length in its direction
  int TextHeight(const QString& text) const;  // the font's cell height (see TFont)

  // Moves the current position without drawing.
  void MoveTo(int x, int y);
  // Draws a line with the pen from the current position to (x, y), which becomes the current
  // position. Round ends and joins.
  void LineTo(int x, int y);
  QPoint PenPos() const { return penPos_; }

  // The colour of the logical pixel (x, y).
  TColor Pixels(int x, int y) const;

  std::function<void()> OnChange;

  // Every drawing call is painted at once and recorded: the record holds the operations since
  // the picture was last covered whole by a solid rectangle (or since it was made, white), that
  // rectangle included, so that RepaintAll can draw the picture again. It holds at most
  // kMostRecorded of them: the next one gives it up until a solid rectangle covers the picture
  // again, and meanwhile CanRepaintAll is false (a picture changing its ratio then is scaled).
  static constexpr std::size_t kMostRecorded = 4096;
  bool CanRepaintAll() const { return !recordGivenUp_; }
  // Draws the recorded operations again, in order, each with the pen, brush and font it had,
  // over the picture filled white: after the picture has been made afresh at another pixel ratio.
  // Changes nothing of the canvas's own state and fires no OnChange.
  void RepaintAll();

  // One drawing operation with the attributes it used, as recorded for RepaintAll.
  struct RectangleOp {
    int x1, y1, x2, y2;
    TPen pen;
    TBrush brush;
  };
  struct TextOp {
    int x, y;
    QString text;
    int width;  // the text cell's advance
    TFont font;
    TBrush brush;
  };
  struct LineOp {
    QPoint from, to;
    TPen pen;
  };
  using Operation = std::variant<RectangleOp, TextOp, LineOp>;

 private:
  void PaintAndRecord(Operation operation);
  bool CoversThePicture(const Operation& operation) const;
  void GiveUpRecord();
  void Changed();

  QImage& picture_;
  QPoint penPos_;
  std::vector<Operation> record_;
  bool recordGivenUp_ = false;
};

}  // namespace tilemoor
