// Shared by the ball-model tests: a content root of their own, frame files written by a small builder of ours,
// body descriptions from text, and a model bound to both.
#pragma once
#include "Engine/core/XApex.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace balltest {

using Vec = XTVector3<int32_t>;

using Frame = glomzfile::FrameRecord;
using Set = glomzfile::SetRecord;
using Files = glomzfile::SetFiles;

inline XPointRot3_16 At(int x, int y, int z, int rx = 0, int ry = 0, int rz = 0)
{
    XPointRot3_16 b;
    b.x = int16_t(x), b.y = int16_t(y), b.z = int16_t(z);
    b.rotX = int8_t(rx), b.rotY = int8_t(ry), b.rotZ = int8_t(rz);
    return b;
}

inline Vec Pos(const XPointRot3_16& b) { return {b.x, b.y, b.z}; }

// Little-endian fields for tests that damage a file.
inline void Put16(std::vector<uint8_t>& out, size_t at, int v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

inline void Put32(std::vector<uint8_t>& out, size_t at, int64_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> FrameBytes(int numBalls, const Frame& f) { return glomzfile::WriteFrame(numBalls, f); }

// The header and group files of a set, laid out as the content tool lays them out.
inline Files Write(const Set& set) { return glomzfile::WriteSet(set); }

// n balls in a row along x, 10 apart, sizes 10; one frame per entry of `frames`, each moving every ball down by
// the frame's index, grouped as given.
inline Set Row(int n, int frames, std::vector<int> groupEnds)
{
    Set set;
    set.sizes.assign(size_t(n), 10);
    for (int f = 0; f < frames; ++f) {
        Frame frame;
        for (int b = 0; b < n; ++b) frame.balls.push_back(At(10 * b, f, 0));
        set.frames.push_back(frame);
    }
    set.groupEnds = std::move(groupEnds);
    return set;
}

// A description of species 0 with n base balls and nothing else, or with the given extra sections.
inline std::string PlainLnz(int n, const std::string& more = "")
{
    return "[Lnz Version]\n2\n\n[Species]\n0\n\n[Num Glomz]\n" + std::to_string(n) + "\n\n" + more;
}

class BallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(mTemp.Path() / "content", mTemp.Path() / "user");
        std::filesystem::create_directories(mTemp.Path() / "content");
        std::filesystem::create_directories(mTemp.Path() / "user");
        platform::SetTraceSink([this](unsigned, const char* line) { mTrace.emplace_back(line); },
                               platform::kTraceError | platform::kTraceWarning);
        XApex::theirError = kErrNone;
        XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error = nullptr;
    }
    void TearDown() override
    {
        mModel = nullptr;
        mZavev.reset();
        platform::SetTraceSink(nullptr);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    std::filesystem::path HostPath(const std::string& programPath) const
    {
        std::string relative = programPath;
        for (char& c : relative)
            if (c == '\\') c = '/';
        while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
        return mTemp.Path() / "content" / relative;
    }

    void Put(const std::string& programPath, const std::string& text) const
    {
        const std::filesystem::path p = HostPath(programPath);
        std::filesystem::create_directories(p.parent_path());
        mTemp.Write(std::filesystem::relative(p, mTemp.Path()), text);
    }

    void PutBytes(const std::string& programPath, const std::vector<uint8_t>& bytes) const
    {
        Put(programPath, std::string(bytes.begin(), bytes.end()));
    }

    // \Frames\<base>.bhd and its groups.
    void PutSet(const Files& files, const std::string& base = "Test") const
    {
        PutBytes("\\Frames\\" + base + ".bhd", files.header);
        for (size_t g = 0; g < files.groups.size(); ++g)
            PutBytes("\\Frames\\" + base + std::to_string(g) + ".bdt", files.groups[g]);
    }

    // A model on \Frames\<base> bound to a description read from the text.
    XGlomz& MakeModel(const std::string& lnz, const std::string& base = "Test")
    {
        Put("\\Frames\\Test.lnz", lnz);
        mModel = new XGlomz();
        mZavev = std::make_unique<Zavev>();
        mZavev->LoadZavevFile("\\Frames\\Test.lnz", mModel, 1);
        mModel->InitGlomz("\\Frames\\", mZavev.get(), base.c_str());
        return *mModel;
    }

    template <class F>
    static ErrorType Raised(F&& f)
    {
        try {
            f();
        } catch (ErrorType e) {
            return e;
        }
        return kErrNone;
    }

    bool Traced(const std::string& part) const
    {
        for (const std::string& line : mTrace)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TempFolder mTemp;
    std::vector<std::string> mTrace;
    std::filesystem::path mSavedContent, mSavedUser;
    std::unique_ptr<Zavev> mZavev;
    XTRefCountSmartPtr<XGlomz> mModel;
};

} // namespace balltest
