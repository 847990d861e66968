// Colour walks: a mesh's colour approaches the entries of a colour list one after another, forwards
// while heating and backwards while cooling. ColorLerp is given its mesh; ColorLerpTrailer finds
// the first mesh on its trailer and cools at a rate of its own.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/look/mesh_renderer.h"

namespace game {

// The shared walk. The underscored fields are set in the scene editor.
class ColorWalk : public lt::Component {
public:
    std::vector<lt::Color> _colors;
    int _index = 0;               // the colour currently approached
    float _lerpTime = 0.0f;       // approach rate per second while heating
    float _lerpTimeStatic = 0.0f; // approach rate per second while cooling (trailers only)
    bool isHeat = false;
    bool isCool = false;

    void on_update() override;
    float changer() const { return _changer; }
    lt::MeshRenderer* mesh() const { return mesh_.get(); }

    static void bind(lt::Registry& registry);

protected:
    // The rate of the cooling step.
    virtual float cooling_rate() const = 0;

    lt::Ref<lt::MeshRenderer> mesh_;

private:
    // Moves the colour and the progress by the same fraction of what is left.
    void approach(lt::MeshRenderer& mesh, float rate, float dt);

    float _changer = 0.0f;  // progress towards the current colour, 0 to 1
};

class ColorLerp : public ColorWalk {
public:
    lt::Ref<lt::MeshRenderer> _meshRenderer;

    void on_start() override { mesh_ = _meshRenderer; }

    static void bind(lt::Registry& registry);

protected:
    float cooling_rate() const override { return _lerpTime; }
};

class ColorLerpTrailer : public ColorWalk {
public:
    // Takes the first mesh on its own object or, depth first, its children.
    void on_start() override;

    static void bind(lt::Registry& registry);

protected:
    float cooling_rate() const override { return _lerpTimeStatic; }
};

}  // namespace game
