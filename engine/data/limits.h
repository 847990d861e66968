// How much data the game reads at most: scenes with their templates, the build list, input scripts.
// Each limit is far above what the shipped levels use (in brackets) and low enough that a scene
// loads in about a second and a few hundred MB whatever its files hold. docs/scenes.md lists them.
#pragma once

#include <cstddef>

namespace lt::limits {

// One file: a scene, a template, the build list, an input script. [94 KB]
constexpr std::size_t kMaxFileBytes = 8u << 20;
// All the files one scene reads, its templates included. [207 KB]
constexpr std::size_t kMaxSceneBytes = 64u << 20;
// Arrays and objects inside each other in one file. [14]
constexpr int kMaxJsonDepth = 64;
// Objects below each other in a scene, the insides of template instances included; also how
// deep template instances may sit inside templates. [under 10]
constexpr int kMaxHierarchyDepth = 64;
// Objects in a scene, every template and each copy of one placed in the scene counted. [1170]
constexpr std::size_t kMaxObjects = 50000;
// Components in a scene, counted the same way, and on one object. [1185; 7]
constexpr std::size_t kMaxComponents = 100000;
constexpr std::size_t kMaxComponentsPerObject = 64;
// Elements of one array field. [37]
constexpr std::size_t kMaxArrayElements = 10000;
// One string field, or a reference path. [59]
constexpr std::size_t kMaxStringBytes = 10000;
// A name, tag or layer name. [39]
constexpr std::size_t kMaxNameBytes = 256;
// Values in the components' fields of a scene (each number, string, reference, array and object
// counts one), plus what components build from them (the vertices of a path's table). [17930]
constexpr std::size_t kMaxSceneValues = 4000000;
// Messages about one scene: the rest are summed up in one last line.
constexpr std::size_t kMaxErrors = 100;

}  // namespace lt::limits
