/*
 * Tells the type registry which members of the UI components can be reached by name, and installs
 * the picture loaders. Plain fields are bound straight to the member, while properties go through
 * a getter and setter so that the component's own rules still apply on assignment. A property with
 * a null setter is computed and can only be read.
 */
#include "engine/ui/ui_types.h"

#include "engine/data/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/horizontal_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_bindings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace engine {

// Reports the error and leaves the target untouched, whatever the input is.
bool Codec<Rect>::read(const Json&, Rect&, FieldContext& c) {
    c.error("a computed rectangle cannot be set");
    return false;
}
// Borrows the Vec4 form, so the order is x, y, width, height.
void Codec<Rect>::write(const Rect& v, Json& j) { Codec<Vec4>::write(Vec4{v.x, v.y, v.width, v.height}, j); }

void registerUiTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a repeated call returns at once and adds nothing twice.
    done = true;
    auto& r = TypeRegistry::instance();
    r.add<Canvas>("Canvas")
        .field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder)
        .field("focusNavigation", &Canvas::focusNavigation)
        .method("scaleFactor", &Canvas::scaleFactor);
    r.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .property("screenRect", &RectTransform::screenRect, nullptr);
    // Text and Image name this as their base, so color and raycastTarget are listed here once and
    // not repeated there.
    r.add<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget);
    r.add<Text>("Text")
        .base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("font", &Text::font);
    // fillAmount is a property because its setter clamps: 1.5 in data is stored as 1. A direct
    // field would let it through.
    r.add<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::type)  // "type" names the component in data files
        .field("fillMethod", &Image::fillMethod)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
    // Holds the navigation fields that Button and Slider share through their base. The focused
    // property has no setter, so the focus cannot be moved by writing to it.
    r.add<Selectable>("Selectable")
        .field("interactable", &Selectable::interactable)
        .field("navUp", &Selectable::navUp)
        .field("navDown", &Selectable::navDown)
        .field("navLeft", &Selectable::navLeft)
        .field("navRight", &Selectable::navRight)
        .field("focusFirst", &Selectable::focusFirst)
        .property("focused", &Selectable::isFocused, nullptr);
    // The data name onClick maps to the list of bound handlers, while click is exposed as a method
    // that can be called by name.
    r.add<Button>("Button")
        .base<Selectable>()
        .field("onClick", &Button::onClickBindings)
        .method("click", &Button::click);
    // The order of these keys in data does not matter. A value of 50 read before a maxValue of 100
    // is not cut to the default maximum of 1, because the setters only store until onCreate clamps
    // once. After creation the same setters clamp at once and notify, so raise the maximum before
    // setting a larger value. onValueChanged here is the list of bound handlers, not the event
    // that code listens to.
    r.add<Slider>("Slider")
        .base<Selectable>()
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("keyStep", &Slider::keyStep)
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("value", &Slider::value, &Slider::setValue)
        .field("onValueChanged", &Slider::onValueChangedBindings);
    r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .field("spacing", &HorizontalLayoutGroup::spacing)
        .field("padding", &HorizontalLayoutGroup::padding)
        .field("childAlignment", &HorizontalLayoutGroup::childAlignment)
        .field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth)
        .field("childControlHeight", &HorizontalLayoutGroup::childControlHeight);
    // Each list is run by the pointer handler of the same purpose. The end of a drag has no list:
    // PointerBindings keeps the empty onEndDrag it inherits, so data that must react to a release
    // uses pointerUp.
    r.add<PointerBindings>("PointerBindings")
        .field("pointerDown", &PointerBindings::pointerDown)
        .field("pointerUp", &PointerBindings::pointerUp)
        .field("click", &PointerBindings::click)
        .field("drag", &PointerBindings::drag);
    // Placed behind the same guard, so repeated calls do not register the loaders again.
    registerSpriteLoaders();
}

}  // namespace engine
