// Draws an SVG with librsvg, as rsvg-convert does, but with curves flattened to within a
// thousandth of a pixel instead of cairo's default tenth. rsvg-convert's chords run inside
// convex edges and shrink its fills (a circle of 13 px loses 0.65 % of its area), so it cannot
// tell exact coverage from erosion; this reference can, while drawing everything else alike.
// Usage: svg_exact FILE.svg SIDE OUT.png  (the document fitted into a SIDE x SIDE square)
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: svg_exact FILE.svg SIDE OUT.png\n");
    return 2;
  }
  const int side = std::atoi(argv[2]);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
  if (!handle || side <= 0) {
    std::fprintf(stderr, "svg_exact: %s\n", error ? error->message : "bad side");
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, 0.001);
  const RsvgRectangle viewport{0, 0, double(side), double(side)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  const bool written =
      drawn && cairo_surface_write_to_png(surface, argv[3]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (!written) std::fprintf(stderr, "svg_exact: %s\n", error ? error->message : "not written");
  return written ? 0 : 1;
}
