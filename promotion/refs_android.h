// The edition flags: which store edition this build is. Fixed at build
// time by FUMBO_EDITION_FLAGS (the list of the flags that are set); each
// flag is defined in the build's edition unit, so one build of the book
// links with the edition it is made for.
#pragma once

class RefsANDROID {
  public:
    static const bool isANDROID;  // banner address, store page in the browser
    static const bool isTROVEL;   // banner address, store page in the browser
    static const bool isKELDRIX;
    static const bool isNUVASH;
    static const bool isJORB;
    static const bool isWIMSEL;
    static const bool isPLONDER;  // banner address, store page in the web view
};
