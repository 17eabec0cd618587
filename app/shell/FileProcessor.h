#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class ProxyMetadataRemuxer;

// Gives a freshly rendered proxy the camera's per-frame metadata: it remuxes the proxy's
// picture and sound with the metadata tracks of the source clip into a new file, on a thread of
// its own, and then puts that file in the proxy's place. The remux announces its end on the
// signal bus ("metaComplete"); the proxy manager answers with complete() on the main thread.
class FileProcessor : public QObject
{
    Q_OBJECT

public:
    // The result before a remux has reported one.
    static constexpr int kNoResult = 1;

    using QObject::QObject;

    // composedPath: the proxy as the compose engine wrote it; sourcePath: the camera clip;
    // suffix: the ending of the proxy kind. The remuxer stays its creator's.
    void init(const QString &composedPath, const QString &sourcePath, const QString &suffix,
              ProxyMetadataRemuxer *remuxer);

    QString outputPath() const;
    // 0 when the remux succeeded, its negative code when it failed, kNoResult before it ended.
    int result() const;

    // Puts the remuxed file in place of the composed proxy, then emits finished with the
    // proxy's path. A remux that failed (or never ended) leaves the composed proxy as it was,
    // without metadata but playable, and removes whatever it wrote.
    void complete();

public slots:
    // Runs one remux synchronously on the calling thread (the processor's own).
    void process();

signals:
    void finished(const QString &path);

private:
    static void onRemuxProgress(double fraction);
    static void onRemuxCompletion(int result);

    QString m_composedPath;
    QString m_sourcePath;
    QString m_suffix;
    QString m_outputPath;
    ProxyMetadataRemuxer *m_remuxer = nullptr;
    std::atomic<int> m_result{kNoResult};

    // The remuxer's callbacks carry no context; the remux runs on the thread that started it,
    // so that thread's running processor is the one they report for.
    static thread_local FileProcessor *s_running;
};
