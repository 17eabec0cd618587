// A stream reader whose reads follow a script, for the source filters: each read takes the next
// step (a frame, or a failure code) and every call is counted.
#ifndef ENGINE_DECODE_TESTS_ADAPTORS_FAKE_READER_H
#define ENGINE_DECODE_TESTS_ADAPTORS_FAKE_READER_H

#include "color/ColorSpaceSetting.h"
#include "reader/TarvoReaderBase.h"

#include <deque>
#include <memory>
#include <vector>

struct MltStreamFormat;

class FakeReader : public TarvoReaderBase
{
public:
    struct Step
    {
        FramePtr frame;      // handed out when set
        int32_t error = 0;   // getErrorCode() afterwards
    };

    std::deque<Step> script;
    std::shared_ptr<MltStreamFormat> format;
    int32_t kind = 0; // 0 video, 1 audio
    std::vector<TarvoRational> seekTargets;
    int reads = 0;
    int initCalls = 0;
    int uninitCalls = 0;
    int32_t errorCode = 0;
    int32_t finalizeResult = 0; // what finalizeFrame answers; a failure also becomes the error code

    int32_t openDemuxer(const std::string&) override { return 0; }
    int32_t openDemuxer(const std::string&, const std::shared_ptr<tarvo::IOContext>&) override { return 0; }
    void closeDemuxer() override {}
    std::shared_ptr<MltMediaFileInfo> getFileInfo() override { return nullptr; }
    std::shared_ptr<MltStreamFormat> getStreamFormat(int32_t* isAudio) override
    {
        if (isAudio != nullptr && format)
            *isAudio = kind;
        return format;
    }
    int32_t getDefaultVideoTrackId() override { return 0; }
    int32_t getDefaultAudioTrackId() override { return 0; }
    int32_t selectTrack(int32_t) override { return 0; }
    int32_t getSelectedTrack() override { return 0; }
    int32_t selectDefaultVideoTrack() override { return 0; }
    int32_t selectDefaultAudioTrack() override { return 0; }
    int32_t getSampleIndexFromPts(int64_t, TarvoRational, bool) override { return 0; }
    int32_t getSampleIndexByTimestamp(TarvoRational) override { return 0; }
    void setOutputColorspace(ColorSpaceSetting) override {}
    int32_t initDecoder() override { return ++initCalls, 0; }
    int32_t initDecoder(TarvoRational) override { return ++initCalls, 0; }
    void uninitDecoder() override { ++uninitCalls; }
    int32_t seek(TarvoRational target, TarvoRational, int64_t) override
    {
        seekTargets.push_back(target);
        return 0;
    }
    FramePtr getSeekFrame(TarvoRational target, TarvoRational, int64_t) override
    {
        seekTargets.push_back(target);
        return next();
    }
    FramePtr getNextFrame(int64_t) override { return next(); }
    FramePtr getNextFrame(TarvoRational, TarvoRational, int64_t) override { return next(); }
    int32_t finalizeFrame(const FramePtr&, const FramePtr&, int32_t) override
    {
        if (finalizeResult < 0)
            errorCode = finalizeResult;
        return finalizeResult;
    }
    std::shared_ptr<ITarvoDemuxer> getDemuxer() override { return nullptr; }
    std::shared_ptr<ITarvoDecoder> getDecoder() override { return nullptr; }
    bool isDemuxerOpened() override { return true; }
    bool isDecoderStarted() override { return true; }
    bool isEOF() override { return false; }
    int32_t getErrorCode() override { return errorCode; }

private:
    FramePtr next()
    {
        ++reads;
        if (script.empty()) {
            errorCode = -5;
            return nullptr;
        }
        Step step = script.front();
        script.pop_front();
        errorCode = step.error;
        return step.frame;
    }
};

#endif
