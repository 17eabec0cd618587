#include "FileProcessor.h"

#include "AgencyManager.h"
#include "GlobalSignal.h"
#include "ProxyMetadataRemuxer.h"
#include "StreamLogger.h"
#include "Tools.h"

#include <QFile>

#include <cstdio>

thread_local FileProcessor *FileProcessor::s_running = nullptr;

void FileProcessor::init(const QString &composedPath, const QString &sourcePath, const QString &suffix,
                         ProxyMetadataRemuxer *remuxer)
{
    m_composedPath = composedPath;
    m_sourcePath = sourcePath;
    m_suffix = suffix;
    m_remuxer = remuxer;
}

QString FileProcessor::outputPath() const
{
    return m_outputPath;
}

int FileProcessor::result() const
{
    return m_result.load();
}

void FileProcessor::process()
{
    if (m_composedPath.isEmpty() || m_sourcePath.isEmpty() || m_suffix.isEmpty() || m_remuxer == nullptr) {
        pc_editor::ErrorLogger() << "path or pmr none!";
        return;
    }
    // Named after the composed proxy's content, not the source clip's.
    const QString md5 = Tools::calFileMD5Segmental(m_composedPath);
    m_outputPath = AgencyManager::generateAgencyPathFor(m_sourcePath, md5, m_suffix);
    m_remuxer->setRemuxerMode(1);
    m_remuxer->setRemuxerPath(m_composedPath.toStdString(), m_sourcePath.toStdString(), m_outputPath.toStdString());
    s_running = this;
    m_remuxer->startWithProgressAndCompletion(&FileProcessor::onRemuxProgress, &FileProcessor::onRemuxCompletion);
    s_running = nullptr;
}

void FileProcessor::onRemuxProgress(double) { }

void FileProcessor::onRemuxCompletion(int result)
{
    // Recorded before the announcement, so the proxy manager that reacts to it sees the result.
    if (s_running != nullptr) {
        s_running->m_result.store(result);
    }
    emit GlobalSignal::getInstance()->metaComplete();
}

void FileProcessor::complete()
{
    const int remuxResult = m_result.load();
    if (remuxResult != 0 || m_outputPath.isEmpty()) {
        pc_editor::ErrorLogger() << "[FileProcessor] metadata remux failed:" << remuxResult << "keeping"
                                 << m_composedPath;
        if (!m_outputPath.isEmpty()) {
            QFile::remove(m_outputPath);
        }
    } else if (std::rename(QFile::encodeName(m_outputPath).constData(), QFile::encodeName(m_composedPath).constData())
               != 0) {
        // The rename replaces the composed proxy in one step, so a failure leaves it in place.
        pc_editor::ErrorLogger() << "[FileProcessor] cannot move" << m_outputPath << "to" << m_composedPath;
        QFile::remove(m_outputPath);
    }
    emit finished(m_composedPath);
}
