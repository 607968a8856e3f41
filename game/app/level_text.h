#pragma once
// LevelText: a label that shows the stored mission number as "Level: 3". It sits on an object
// that also carries a UI text, takes that text at creation and writes it on its first frame. It
// writes it at creation too when the preferences are there already, so a loading screen put up
// in the last frame before a scene switch (it gets no first frame) shows the number. The label
// is not refreshed later.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace game {

class LevelText : public engine::Component {
public:
    engine::Handle<engine::Text> text;  // the UI text on the same object, taken at creation

protected:
    void onCreate() override;
    void onStart() override;

private:
    void Show();
};

void registerLevelTextTypes();

}  // namespace game
