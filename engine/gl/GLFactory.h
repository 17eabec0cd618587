/*
 * GLFactory.h -- where code outside the filter graph finds the GL context provider.
 *
 * The holder keeps one provider pointer, null until engine registration stores the engine's
 * provider there; the provider is then never replaced or freed. Callers check for null before
 * they use it.
 */
#ifndef GL_FACTORY_H
#define GL_FACTORY_H

class IGLContextProvider;

class GLFactory
{
public:
    // The address of the provider pointer. The holder is made on the first call (thread-safe)
    // and lives to the end of the process.
    static IGLContextProvider **get_instance();
};

#endif
