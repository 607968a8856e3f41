#pragma once
// Registers the UI components (Canvas, RectTransform, Text, Image, Button, Slider,
// HorizontalLayoutGroup, PointerBindings) and the Sprite/Texture loaders. Called by
// registerEngineTypes.
namespace engine {
void registerUiTypes();
}
