// The one flag shared between the story paging and story 3 page 2: while it
// is true the tilting game ignores the accelerometer.
#pragma once

class RefsX {
  public:
    static bool shakeIt04;
};
