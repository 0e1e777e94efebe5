#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

// Where the controls of the settings form go, worked out from how wide its texts are in the font
// of the ratio the form is shown at, so that the rules can be checked without a window. Logical
// pixels: the design's 96-dpi pixels, which Qt scales by the device pixel ratio.
//
// The design holds when the labels fit beside their controls, as "MS Sans Serif" does at 100 %.
// A wider font gets room: the spin edits give up width from their left side down to what their
// largest value needs, and what they cannot give, or what the labels of the text fields need,
// widens the form. The text fields and the group box then grow with it and the buttons stay in the
// middle, so no control is narrower than designed except the spin edits, and no label runs under
// a control.
namespace FormLayout {

inline constexpr QSize kDesignClientSize{327, 310};
// Where the labels' texts start; they keep their places, only the controls beside them move.
inline constexpr std::array<QPoint, 4> kFieldLabelPos = {
    {{12, 24}, {12, 48}, {12, 72}, {12, 96}}}; // Label1 to Label4, in the group box
inline constexpr std::array<QPoint, 3> kLimitLabelPos = {
    {{15, 184}, {15, 200}, {15, 224}}}; // Label5 to Label7
// The narrowest gap of the design, that between Label7 and its spin edit in "MS Sans Serif".
inline constexpr int kLabelGap = 6;

struct TextWidths
{
    int fieldLabels = 0;     // the widest of Label1 to Label4
    int limitLabels = 0;     // the widest of Label5 to Label7 (Label6 lies by SpinEdit1's foot)
    int spinEditMinimum = 0; // the narrowest a spin edit shows its largest value in
};

struct Geometry
{
    QSize clientSize;
    QRect groupBox;
    std::array<QRect, 4> edits;     // Edit1 to Edit4, in the group box
    std::array<QRect, 2> spinEdits; // SpinEdit1, SpinEdit2
    QRect panel;
    std::array<QRect, 2> buttons; // BitBtn1, BitBtn2, in the panel
};

Geometry LayOut(const TextWidths& widths);

} // namespace FormLayout
