// The fixed GLSL of the colour-space shaders, in the order a fragment shader is assembled:
// declarations, colour matrices, transfer functions, main functions. Which parts are live is
// chosen by the macro block ColorspaceShader puts in front.
#ifndef ENGINE_DECODE_COLOR_COLORSPACE_SHADER_LIBRARY_H
#define ENGINE_DECODE_COLOR_COLORSPACE_SHADER_LIBRARY_H

#include <string>

extern const std::string gShaderDeclarations;
// YCbCr <-> RGB matrices of BT.709 and BT.2020 (full range, limited range at 8 and 10 bits),
// the fixed BT.709 <-> BT.2020 gamut matrices, the range offsets, icsc() and ocsc().
extern const std::string gColorMatrixLibrary;
// HLG, PQ and SDR transfer functions, BT.2446 Method A tone mapping and the conversions
// between transfer pairs.
extern const std::string gTransferLibrary;
extern const std::string gShaderMain;
extern const std::string gVertexBody;

#endif
