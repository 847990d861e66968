// Images, text labels and world labels.
#include "engine/ui/graphics.h"

#include <algorithm>

#include "engine/world/registry.h"

namespace lt {

// 1.4 becomes 1 and -0.2 becomes 0. NaN passes through std::clamp unchanged, and scene data writes
// the field directly, so shown_fill limits the value again.
void Image::set_fill_amount(float amount) { fill_amount = std::clamp(amount, 0.0f, 1.0f); }

float Image::shown_fill() const {
    // A simple image ignores fill_amount but keeps it, so a stored 0.3 shows once the type is
    // switched to filled.
    if (image_type == ImageType::simple) return 1.0f;
    // The comparison has to come first: it is false for NaN, whereas std::min with NaN as its
    // first argument would return NaN.
    return fill_amount >= 0.0f ? std::min(fill_amount, 1.0f) : 0.0f;  // NaN reads as empty
}

void register_graphics(Registry& registry) {
    // The numbers in these tables must follow the declaration order in the header, where the
    // enumerators have no explicit values. Reordering one side alone would bind names to the wrong
    // values.
    registry.add_enum<ImageType>("ImageType", {{"simple", 0}, {"filled", 1}});
    registry.add_enum<FillMethod>("FillMethod", {{"horizontal", 0}, {"vertical", 1}, {"radial", 2}});
    // Row times 3 plus column: middle_right is 1 × 3 + 2 = 5.
    registry.add_enum<TextAlignment>("TextAlignment", {{"upper_left", 0},
                                                       {"upper_center", 1},
                                                       {"upper_right", 2},
                                                       {"middle_left", 3},
                                                       {"middle_center", 4},
                                                       {"middle_right", 5},
                                                       {"lower_left", 6},
                                                       {"lower_center", 7},
                                                       {"lower_right", 8}});
    registry.add_enum<TextFacing>("TextFacing", {{"fixed", 0}, {"readable", 1}, {"billboard", 2}});
    registry.add<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycast_target", &Graphic::raycast_target);
    registry.add<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("image_type", &Image::image_type)
        .field("fill_method", &Image::fill_method)
        .field("fill_amount", &Image::fill_amount);
    registry.add<Text>("Text")
        .base<Graphic>()
        .field("text", &Text::text)
        .field("font_size", &Text::font_size)
        .field("alignment", &Text::alignment);
    // Not a Graphic, so it lists its own color, and the hit test's cast to Graphic passes it over.
    registry.add<Text3D>("Text3D")
        .field("text", &Text3D::text)
        .field("color", &Text3D::color)
        .field("font_size", &Text3D::font_size)
        .field("alignment", &Text3D::alignment)
        .field("facing", &Text3D::facing)
        .field("outline_color", &Text3D::outline_color)
        .field("outline_width", &Text3D::outline_width)
        .field("min_screen_em", &Text3D::min_screen_em);
}

}  // namespace lt
