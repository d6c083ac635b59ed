// The analysis object: construction, the run sequence and destruction.
#include "kelo/engine/Analysis.h"

#include "kelo/engine/InputReader.h"
#include "platform/Error.h"

CAnalysis::CAnalysis(std::string inputPath_, platform::IMessages& messages_)
    : inputPath(std::move(inputPath_)), messages(messages_)
{
    inputFile.reset(std::fopen(inputPath.c_str(), "rt"));
    if (!inputFile) platform::Fail("입력파일이 존재하지 않습니다");
    OpenResultFiles(inputPath);
    nLoadCase = 0;
    ReadInput();
    NumberEquations();
    if (nMode != 0) BuildSkyline();
    else ComputeBandWidth();
    eigenOrder.assign(static_cast<size_t>(nf), 0);
}

CAnalysis::~CAnalysis() = default;

std::string CAnalysis::ResultBase(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

void CAnalysis::OpenResultFiles(const std::string& path)
{
    const std::string base = ResultBase(path);
    FilePtr* files[] = {&dspFile, &frcFile, &strFile, &eigFile, &sbdFile, &spcFile, &ssdFile, &etrFile};
    const char* ext[] = {".dsp", ".frc", ".str", ".eig", ".sbd", ".spc", ".ssd", ".etr"};
    for (int i = 0; i < 8; ++i) {
        files[i]->reset(std::fopen((base + ext[i]).c_str(), "w"));
        if (!*files[i]) platform::Fail("cannot create the result file \"" + base + ext[i] + "\"");
    }
}

bool CAnalysis::Run() { return true; }
