// Shows what the kernel offers so far: the shared constants table.
#include <iostream>

#include "QvConstants.hpp"

int main()
{
  int count = 0;
#define QVC(kind, name, value) ++count;
#include "QvConstants.def"
#undef QVC
  std::cout << "tarvo kernel: " << count << " shared constants\n"
            << "undefined real " << QV_UNKNOWN_REAL_VALUE << ", undefined int " << QV_UNKNOWN_INT_VALUE
            << ", pi as used in angle conversions " << QV_PI << "\n";
  return 0;
}
