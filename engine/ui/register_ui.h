// The UI subsystem's types and frame service, for the engine's explicit list of subsystems.
#pragma once

namespace lt {

class Registry;
class World;

// Registers Canvas, CanvasScaler, RectTransform, Graphic, Image, Text, Text3D, Button, Slider,
// EventSystem, Joystick and StackLayout (after the camera types: canvases refer to cameras).
void register_ui(Registry& registry);
// Adds the UI service (touch routing, slider visuals, stacked rows). Its types must be registered.
void install_ui(World& world);

}  // namespace lt
