#pragma once

#include <cstddef>
#include <cstdint>

#include "web/gl/DrawState.h"

// The WebGL side of a context (web/js/liftmap_web.js): draws one recorded frame into the
// canvas of window `windowId`, in order, one WebGL draw call per run, and returns once every
// call is issued. The arrays are read during the call only.
void webRendererDrawFrame(int windowId, const DrawState* states, std::size_t stateCount,
                          const Run* runs, std::size_t runCount, const RenderVertex* vertices,
                          std::size_t vertexCount, const std::uint32_t* indices,
                          std::size_t indexCount);
