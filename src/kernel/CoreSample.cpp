/*
 * Builds a core's samples, either undefined with zero height or from given values, with facies and
 * length brought into range.
 */
#include "CoreSample.hpp"

#include "QvConstants.hpp"

CoreSample::CoreSample()
    : _facies(FACIES_UDF_ID), _length(min_length), _height(0), _zbot(0), _location(), _age(0),
      _granulo(0), _attribute(QV_UNKNOWN_STRING_VALUE), _value(QV_UNKNOWN_REAL_VALUE), _code()
{
}

// A facies above FACIES_MAX_ID becomes FACIES_UDF_ID; a length below min_length, or NaN, fails the
// >= test and becomes min_length.
CoreSample::CoreSample(unsigned char facies, double length, double height, double zbot, double x,
                       double y, QV_age age, unsigned char granulo, std::string const& attribute,
                       double value, std::string const& code)
    : _facies(facies > FACIES_MAX_ID ? static_cast<unsigned char>(FACIES_UDF_ID) : facies),
      _length(length >= min_length ? length : min_length), _height(height), _zbot(zbot),
      _location(x, y), _age(age), _granulo(granulo), _attribute(attribute), _value(value),
      _code(code)
{
}
