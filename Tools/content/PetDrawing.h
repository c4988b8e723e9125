// How the drawing commands set up to pose our pets: the content root (--root, else KOVI_ROOT, else the build's) and
// the program's palette, with the random generator seeded so every run draws the same.
#pragma once
#include "Engine/draw/XDrawPort.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"

#include <cstdlib>
#include <string>

#ifndef KOVI_DEFAULT_ROOT
#define KOVI_DEFAULT_ROOT "."
#endif

// Fills in an empty root and makes it the content root.
inline void UsePetContentRoot(std::string& root)
{
    if (root.empty()) {
        const char* env = std::getenv("KOVI_ROOT");
        root = env && *env ? env : KOVI_DEFAULT_ROOT;
    }
    platform::PathResolver& resolver = platform::ThePathResolver();
    resolver.SetRoots(root, resolver.UserRoot());
    // The palette reader finds its files through KOVI_ROOT.
    setenv("KOVI_ROOT", root.c_str(), 1);
    XDrawPort::theirPalette = XAbstractDraw::CreateKoviPalette();
    XDrawPort::CreateITable();
    platform::GlobalRandom().Seed(1);
}
