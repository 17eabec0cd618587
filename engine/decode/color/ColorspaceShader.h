// Generates the vertex and fragment sources of one colour-space conversion: a block of
// preprocessor switches describing input, output and formats in front of a fixed GLSL
// library (ColorspaceShaderLibrary).
#ifndef ENGINE_DECODE_COLOR_COLORSPACE_SHADER_H
#define ENGINE_DECODE_COLOR_COLORSPACE_SHADER_H

#include "ColTexFormat.h"
#include "ColorSpaceSetting.h"

#include <string>

class ColorspaceShader
{
public:
    ColorspaceShader(ColorSpaceSetting in, ColorSpaceSetting out, ColTexFormat fmt, ColOutputFormat outFmt,
                     bool texMatrix, bool mvpMatrix, bool gamutMatrix);

    const std::string& getVertexShader() const { return vertex_; }
    const std::string& getFragShader() const { return fragment_; }
    const std::string& getMacros() const { return macros_; }
    std::string getVersionString() const;
    // The texture format after fallbacks (see fallbackTexFormat).
    ColTexFormat getTexFormat() const { return texFormat_; }

    // Whether the current GL context offers "GL_EXT_YUV_target"; asked once per process.
    static bool supportYUVTarget();
    // For tests and hosts that know better: replaces the cached answer.
    static void setYUVTargetSupportForTesting(bool supported);

    // External YCbCr images need the extension and a setting the hardware path can read;
    // otherwise they are read as plain external images: COL_TEX_YUV_OES becomes COL_TEX_OES.
    void fallbackTexFormat();

private:
    void buildShader();
    std::string buildMacros();
    std::string fragmentPreamble() const;

    ColorSpaceSetting in_;
    ColorSpaceSetting out_;
    ColTexFormat texFormat_;
    ColOutputFormat outFormat_;
    bool texMatrix_;
    bool mvpMatrix_;
    bool gamutMatrix_;
    std::string macros_;
    std::string vertex_;
    std::string fragment_;

    static bool sChecked;
    static bool sSupport;
};

#endif
