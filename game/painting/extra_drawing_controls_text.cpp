/*
 * Builds the shortcut help as one rich-text string and puts it on a label. Refresh drives it, and
 * each rebuild asks the bindings for their keys and the Localizer for the words, so nothing shown
 * is cached between rebuilds.
 */
#include "game/painting/extra_drawing_controls_text.h"

#include "engine/core/game_object.h"
#include "game/player/input_util.h"
#include "game/settings/localizer.h"

namespace game {

void ExtraDrawingControlsText::Refresh() {
    // The lookup runs only while no label is set; if none is found, the text is skipped and the
    // next Refresh tries again.
    if (!mainText) mainText = gameObject()->GetComponent<engine::TextLabel>();
    if (engine::TextLabel* t = mainText.Get()) t->SetText(GetExtraDrawingControlsText());
}

void ExtraDrawingControlsText::AddLineForControlBinding(std::string& sb, const ControlBinding& cb) {
    sb += cb.BindingsText();
    sb += " = ";
    sb += Localizer::GetText(cb.id);
    sb += '\n';
}

std::string ExtraDrawingControlsText::GetExtraDrawingControlsText() {
    // One builder for every rebuild: the text is made again on each language change.
    static std::string sb;
    // The static builder still holds the previous text, which would otherwise be repeated in front
    // of the new one.
    sb.clear();
    sb += "<size=115%><u>" + Localizer::GetText("extra_drawing_controls") + "</u></size>\n";
    AddLineForControlBinding(sb, InputUtil::FlipCanvas);
    // Two bindings share this line, so the single-binding helper does not fit.
    sb += InputUtil::RotateCanvasClockwise.BindingsText() + "/" +
          InputUtil::RotateCanvasCounterclockwise.BindingsText() + " = " + Localizer::GetText("rotatecanvas") + "\n";
    sb += Localizer::GetText("scrollzoom") + "\n";
    AddLineForControlBinding(sb, InputUtil::ShowPreviousTexture);
    sb += "shift = " + Localizer::GetText("drawstraightline") + "\n";
    sb += "\n";
    sb += "<u>" + Localizer::GetText("in_paint_bucket_mode") + "(" + InputUtil::GoToPaintBucket.BindingsText() +
          ")</u>\n";
    AddLineForControlBinding(sb, InputUtil::NextPattern);
    AddLineForControlBinding(sb, InputUtil::InvertPattern);
    AddLineForControlBinding(sb, InputUtil::ShapeFill);
    sb += "\n";
    sb += Localizer::GetText("check_controls_page") + "\n";
    return sb;
}

}  // namespace game
