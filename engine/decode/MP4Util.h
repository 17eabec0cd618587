// Marks a finished MP4/MOV file as spherical (360-degree) video: every track gets a Spherical
// Video V1 "uuid" box with the caller's RDF/XML, every HEVC sample entry a Spherical Video V2
// "sv3d" box with the projection. The media data never moves, so the chunk offsets stay valid:
// a "moov" that ends the file is rewritten where it is; any other "moov" is turned into a
// "free" box of the same size and the new one is appended.
//
// The change is made on a copy next to the file, which then replaces it, so a failure at any
// point leaves the original untouched. Boxes already present are not looked for: each call
// adds another set. Nothing else may write the file meanwhile.
#ifndef ENGINE_DECODE_MP4_UTIL_H
#define ENGINE_DECODE_MP4_UTIL_H

#include "AVSphericalMapping.h"
#include "MP4UtilCallback.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Mlt {

class MP4Box;
class MP4BoxFile;

class MP4Util
{
public:
    MP4Util(const std::string& path, const std::string& xml, const AVSphericalMapping& projection);
    // Waits for a running asynchronous write.
    ~MP4Util();
    MP4Util(const MP4Util&) = delete;
    MP4Util& operator=(const MP4Util&) = delete;

    // 0; -1 when the file cannot be read, is damaged or has no "moov"; -2 when writing the
    // changed file failed. On failure the file is unchanged.
    int WriteInfoSync();
    // Runs the write on a new thread and tells the callback (which may be null) there how it
    // ended. Returns 0 at once, or -1 when no thread could be started. A write still running on
    // this object is waited for first.
    int WriteInfoAsync(std::shared_ptr<MP4UtilCallback> callback);
    // The body of the worker thread.
    void Run();
    // Joins the worker thread, if any; 0.
    int Wait();

private:
    void AddSphericalBoxes(MP4Box& moov) const;
    int WriteChangedFile(const MP4BoxFile& root, const std::shared_ptr<MP4Box>& moov, int64_t file_size) const;

    std::string path_;
    std::string xml_;
    AVSphericalMapping projection_;
    std::shared_ptr<MP4UtilCallback> callback_;
    // The callback may call Wait on the worker while WriteInfoAsync is still storing it.
    std::mutex worker_mutex_;
    std::unique_ptr<std::thread> worker_;
};

} // namespace Mlt

#endif
