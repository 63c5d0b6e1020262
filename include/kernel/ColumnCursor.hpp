#pragma once
// ColumnCursor: walks the layers of a vertical column upwards, one layer at a time, with the
// current layer's bottom and top (m, in the column's own frame). Two cursors walked in step
// compare two overlapping columns: a well's bricks with the units of its pillar (the conditioning
// statistics), the samples of one core with those of another (Core::facies_match). Each walk
// keeps its own rule of which cursor moves; the bounds are kept here, once.
//
// Owns nothing: it borrows its column through a small view, which must outlive it. A view is any
// copyable type with
//   std::size_t size() const                          the number of layers (at least one);
//   <Layer> const& layer(std::size_t k) const         layer k, counted from the bottom one;
//   double top(std::size_t k, double bottom) const    the top of layer k whose bottom is given.
// The bottom of a layer is the top of the one below it, as the walk computed it: a column that
// stores tops (a core) and one that stores thicknesses (a pile) are walked alike, each with its
// own arithmetic. Nothing fails; a view of no layer is not allowed.

#include <cstddef>
#include <vector>

template <class View>
class ColumnCursor {
public:
  // The bottom layer current, its bottom at base.
  ColumnCursor(View view, double base)
      : _view(view), _k(0), _bottom(base), _top(view.top(0, base)), _spent(false)
  {
  }

  // The current layer, its index from the bottom and its bounds.
  decltype(auto) current() const { return _view.layer(_k); }
  std::size_t index() const { return _k; }
  double bottom() const { return _bottom; }
  double top() const { return _top; }

  // Whether a layer lies above the current one.
  bool has_next() const { return _k + 1 < _view.size(); }
  // The layer above becomes current, its bottom the current top. At the last layer nothing
  // moves: false, and the cursor is spent from then on.
  bool next()
  {
    if (!has_next()) {
      _spent = true;
      return false;
    }
    ++_k;
    _bottom = _top;
    _top = _view.top(_k, _bottom);
    return true;
  }
  // Whether next was called at the last layer.
  bool spent() const { return _spent; }

private:
  View _view;
  std::size_t _k;
  double _bottom;
  double _top;
  bool _spent;
};

// The view of a stack stored bottom first, each layer with its own thickness (m): the bricks of
// a well, the units of a pile. Layer k's top is its bottom plus its thickness.
template <class Layer>
class StackedLayers {
public:
  explicit StackedLayers(std::vector<Layer> const& layers) : _layers(&layers) {}
  std::size_t size() const { return _layers->size(); }
  Layer const& layer(std::size_t k) const { return (*_layers)[k]; }
  double top(std::size_t k, double bottom) const { return bottom + (*_layers)[k].thickness(); }

private:
  std::vector<Layer> const* _layers;
};
