// How the AV1 encoder searches. The defaults suit any picture; the gallery,
// whose pictures are photos, trims the search.
#pragma once

struct TAv1Search {
    // Intra block copy and palettes, tools for screenshots. On a photo they
    // save nothing, and block copy can take 200 MB and ten times the time
    // for a 1600 px picture with large flat areas.
    bool ScreenTools = true;
    // A shorter partition search (square blocks of 8 px and more, no rectangular
    // ones): at speed 6 on photos, 30% less time for an SSIM
    // lower by about 0.0005, where speed 7 loses 0.004 for the same time.
    bool QuickPartitions = false;
    // The encoder's threads, 0 for its default (four). Runs that keep every
    // core busy with pictures of their own want 2: more threads than cores
    // spend a tenth more processor time, and 2 writes the same files as 4.
    int Threads = 0;
};
