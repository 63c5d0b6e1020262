#pragma once
// LinkedElement1D<T>: a value of type T that is also one element of a doubly linked list of such
// elements (the channel centerline is a list of LinkedElement1D<Point3D>).
//
// Owns its T part; only refers to its neighbours: _prev, the element before it, and _next, the
// element after it, null at the ends of the list. A link designates the neighbour's
// LinkedElement1D<T> part: a class derived from it (ChannelPoint) reaches the neighbour as its
// own type by the ordinary derived-class conversion, a null link giving a null pointer.
//
// The element never keeps its list consistent by itself: setting one link does not set the
// neighbour's link back, and destroying an element neither unlinks it from its neighbours nor
// tells them (the owner of the list relinks first). Copying would duplicate links into a list the
// copy does not belong to, so elements are not copied. Nothing here checks or fails.

template <class T>
class LinkedElement1D : public T {
public:
  // The value, between prev and next (each may be null); the neighbours are not told.
  explicit LinkedElement1D(T const& value, LinkedElement1D* prev = nullptr,
                           LinkedElement1D* next = nullptr)
      : T(value), _prev(prev), _next(next)
  {
  }
  LinkedElement1D(LinkedElement1D const&) = delete;
  LinkedElement1D& operator=(LinkedElement1D const&) = delete;
  virtual ~LinkedElement1D() = default;

  // The neighbours (null at the ends).
  LinkedElement1D* prev() const { return _prev; }
  LinkedElement1D* next() const { return _next; }
  // Set one link; the neighbour's link back is left as it is.
  void set_prev(LinkedElement1D* prev) { _prev = prev; }
  void set_next(LinkedElement1D* next) { _next = next; }

protected:
  LinkedElement1D* _prev;
  LinkedElement1D* _next;
};
