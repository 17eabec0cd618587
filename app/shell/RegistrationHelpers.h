#pragma once

class QObject;

// The helpers through which the QML registration publishes the editing-related singletons as
// root-context properties of the one QML engine. Each does nothing without an engine. The
// helpers of the editing facade, transitions, export, highlights, theme, drafts and the
// material-open operator come with those subsystems.
void registerVideoStutterDetectorManager();

// Sets a root-context property of the start-up engine; the context does not own object.
void setRootContextProperty(const char *name, QObject *object);
