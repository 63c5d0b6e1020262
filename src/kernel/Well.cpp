#include "Well.hpp"

Well::Well() : VCollection(0), _wet(false) {}

void Well::deposit(const Facies&, double, double, double, const DepositionSet&) {}

void Well::erode_down_to(double, double, const DepositionSet&) {}

void Well::erode_up_to(double, double) {}
