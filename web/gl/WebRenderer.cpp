/*
 * Hands one recorded frame from a context to the script that issues the WebGL calls, narrowing the
 * counts to int on the way.
 */
#include "web/gl/WebRenderer.h"

// Implemented by the script library; the pointers are byte offsets into the wasm memory.
extern "C" void liftmapWebDrawFrame(int windowId, const void* states, int stateCount,
                                    const void* runs, int runCount, const void* vertices,
                                    int vertexCount, const void* indices, int indexCount);

void webRendererDrawFrame(int windowId, const DrawState* states, std::size_t stateCount,
                          const Run* runs, std::size_t runCount, const RenderVertex* vertices,
                          std::size_t vertexCount, const std::uint32_t* indices,
                          std::size_t indexCount) {
    // Counts are in elements, not bytes. The script gets untyped pointers, so its reading must
    // match the field order and sizes of DrawState, Run and RenderVertex.
    liftmapWebDrawFrame(windowId, states, static_cast<int>(stateCount), runs,
                        static_cast<int>(runCount), vertices, static_cast<int>(vertexCount),
                        indices, static_cast<int>(indexCount));
}
