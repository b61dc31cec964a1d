#pragma once

// How the host program and the module's frame statistics both recognise a request for the
// fallback renderer, spelled once for both.
namespace varnek::renderer_switches {

// The renderer used unless the fallback is asked for.
inline constexpr char kDefaultRendererName[] = "opengl";
// The fallback renderer's word, in `--renderer=skia` and VARNEK_RENDERER.
inline constexpr char kFallbackRendererWord[] = "skia";

inline constexpr char kRendererSwitch[] = "--renderer";
inline constexpr char kRendererEnv[] = "VARNEK_RENDERER";
// `--no-` and `VARNEK_DISABLE_` followed by the default renderer's name.
inline constexpr char kDisableDefaultSwitch[] = "--no-opengl";
inline constexpr char kDisableDefaultEnv[] = "VARNEK_DISABLE_OPENGL";

}  // namespace varnek::renderer_switches
