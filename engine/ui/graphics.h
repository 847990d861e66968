// What UI elements show: images (with fill), text labels, and labels placed in the 3D world.
//
// Nothing here draws. The renderer reads these fields together with each element's placement
// (engine/ui/canvas.h); the event system hit-tests the graphics whose raycast_target is set.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/world/component.h"

namespace lt {

class Registry;

// Something drawn on a canvas that may catch touches.
class Graphic : public Component {
public:
    Color color = Color::white();
    // Caught by the event system's hit test. A label on a button usually keeps it: as a child of the
    // button, a touch on the label counts as a touch on the button.
    bool raycast_target = true;
};

enum class ImageType { simple, filled };
enum class FillMethod { horizontal, vertical, radial };

class Image : public Graphic {
public:
    std::string sprite;  // the picture's name; empty: a plain rectangle of `color`
    ImageType image_type = ImageType::simple;  // not "type": scene data names the component by it
    FillMethod fill_method = FillMethod::horizontal;
    // The shown part of a filled image, 0..1: from the left (horizontal), from the bottom
    // (vertical), or clockwise from the top (radial).
    float fill_amount = 1.0f;

    // Sets the fill clamped to 0..1.
    void set_fill_amount(float amount);
    // The fill the renderer uses: clamped, and 1 for a simple image.
    float shown_fill() const;
};

enum class TextAlignment {
    upper_left, upper_center, upper_right,
    middle_left, middle_center, middle_right,
    lower_left, lower_center, lower_right
};

class Text : public Graphic {
public:
    Text() { color = {0.2f, 0.2f, 0.2f, 1.0f}; }
    std::string text;
    int font_size = 36;  // canvas units
    TextAlignment alignment = TextAlignment::middle_center;
};

// Which way a world label turns to the camera.
//   fixed:     as placed; seen from behind it reads mirrored (one side of a two-sided sign).
//   readable:  as placed, but turned round its own up axis when the camera sees its back, so it
//              never reads mirrored (a sign on a block that a scene may turn either way).
//   billboard: square to the camera wherever it looks from, upright on the screen, at the
//              object's position and scale (popups that rise over the play).
enum class TextFacing { fixed, readable, billboard };

// A label in the world (prices over money points, popups), in its object's local XY plane; the
// alignment says which point of the text sits at the object. It takes no part in hit tests.
class Text3D : public Component {
public:
    std::string text;
    Color color = Color::white();
    float font_size = 10.0f;  // a tenth of a world unit per point: 10 is one unit tall
    TextAlignment alignment = TextAlignment::middle_center;
    TextFacing facing = TextFacing::fixed;
    // A rim round every letter, `outline_width` of the em wide, so that the label reads over
    // whatever the world puts behind it (a popup over grass, a road, a roof). Transparent: none.
    Color outline_color{0.0f, 0.0f, 0.0f, 0.0f};
    float outline_width = 0.08f;
    // The least em on the screen, as a share of its shorter side (0: none). A label farther away
    // is drawn larger about its anchor, so it keeps a readable size at every camera distance.
    float min_screen_em = 0.0f;
};

void register_graphics(Registry& registry);

}  // namespace lt
