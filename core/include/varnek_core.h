/* The native numerical core of Varnek: a plain C interface.
 *
 * Texts passed in are (pointer, byte count) pairs of UTF-8; a null pointer or a
 * count of 0 is the empty text, and ill-formed bytes read as U+FFFD. Texts
 * returned are NUL-terminated UTF-8 buffers owned by the caller, who gives each
 * back to varnek_free_string exactly once. JSON requests that cannot be read are
 * answered with {"error":"<message>"}. No export reports a failure any other way.
 */
#ifndef VARNEK_CORE_H
#define VARNEK_CORE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(VARNEK_CORE_BUILDING)
#    define VARNEK_CORE_API __declspec(dllexport)
#  else
#    define VARNEK_CORE_API __declspec(dllimport)
#  endif
#else
#  define VARNEK_CORE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The opaque handle holding a travel-time table and the region database. */
typedef struct Core Core;

/* Handle ---------------------------------------------------------------- */

/* A new, empty handle; never null. */
VARNEK_CORE_API Core* varnek_core_new(void);

/* Releases a handle; null does nothing. Must be the last call on the handle. */
VARNEK_CORE_API void varnek_core_free(Core* core);

/* Releases a text returned by this library; null does nothing. */
VARNEK_CORE_API void varnek_free_string(char* text);

/* Travel times ------------------------------------------------------------ */

/* Phase arguments: 1 is the S wave, any other value the P wave. */

/* 0 loaded; -1 null handle; -2 the text gave no depth or no distance (the
 * previous table stays in force). */
VARNEK_CORE_API int32_t varnek_core_load_travel_table(Core* core, const char* text, size_t len);

/* {"loaded":bool,"max_distance_km":number}; {"loaded":false} for a null handle. */
VARNEK_CORE_API char* varnek_core_table_info(const Core* core);

/* What the last varnek_core_load_travel_table call on this handle skipped, whether
 * or not the table was taken: {"skipped":count,"lines":[{"line":number,"why":text},…]}
 * listing the first 20 skipped lines (numbered from 1, the header being line 1);
 * {"skipped":0,"lines":[]} for a null handle or before any load. */
VARNEK_CORE_API char* varnek_core_table_load_report(const Core* core);

/* Travel time in seconds; -1.0 for a null handle. */
VARNEK_CORE_API double varnek_travel_time(const Core* core, double depth_km, double distance_km,
                                          int32_t phase);

/* Radius in metres reached by the wave front at now_ms; -1.0 for a null handle. */
VARNEK_CORE_API double varnek_wave_radius(const Core* core, int64_t origin_ms, int64_t now_ms,
                                          double depth_km, int32_t phase);

/* Epicentre estimate ---------------------------------------------------- */

/* Locates an epicentre from station trigger times. The request is
 * {"triggers":[{"latitude":..,"longitude":..,"time_s":..},...],"depth_km":..}.
 * Answers {"latitude":..,"longitude":..,"origin_s":..,"residual":..}, with
 * origin_s counted from the earliest trigger, or the text null for fewer than
 * three triggers. An unreadable request gives the reader's error object even
 * with a null handle; a readable one with a null handle gives
 * {"error":"core not initialized"}. */
VARNEK_CORE_API char* varnek_estimate_epicenter(const Core* core, const char* request,
                                                size_t len);

/* K-NET colours ---------------------------------------------------------- */

/* Reads [[r,g,b],...] (integers 0..255) as K-NET scale colours and answers
 * [[instrumental intensity, PGA gal],...] in the same order; colours off the
 * scale give [-3.0,0.01]. */
VARNEK_CORE_API char* varnek_knet_colors(const char* colors, size_t len);

/* Regions ---------------------------------------------------------------- */

/* Loads a GeoJSON feature collection's Polygon and MultiPolygon features into
 * region set `kind` (0 to 4; set 0 appends, sets 1 to 4 are replaced).
 * 0 loaded; -1 null handle; -2 kind above 4; -3 not JSON or no "features" array
 * (the set is unchanged). */
VARNEK_CORE_API int32_t varnek_core_load_regions(Core* core, uint32_t kind, const char* geojson,
                                                 size_t len);

/* Names the point (longitude, latitude) by the loaded regions under the rules of
 * the source label, else the fallback name; a null handle gives the fallback
 * name. Null when the name would contain a NUL character. */
VARNEK_CORE_API char* varnek_unify_hypo_center(const Core* core, double longitude,
                                               double latitude, const char* label,
                                               size_t label_len, const char* fallback,
                                               size_t fallback_len);

/* Intensity formulas ------------------------------------------------------ */

/* Magnitudes named mjma are JMA magnitudes; depths and distances are km, PGA is
 * gal, coordinates are degrees. Inputs a formula cannot use, and intermediate
 * values that are not finite, give the fixed answer stated for each export. */

/* Intensity 0..12 from magnitude and epicentral distance; 0 when either is not
 * above 0. */
VARNEK_CORE_API int32_t varnek_max_intensity(double magnitude, double distance_km);

/* Maximum intensity on the Chinese scale; 0 when the magnitude is not above 0. */
VARNEK_CORE_API int32_t varnek_max_intensity_wechat(double magnitude, double depth_km);

/* The strongest JMA class expected near the epicentre ("0" .. "7"); "0" when no
 * positive velocity is estimated. */
VARNEK_CORE_API char* varnek_max_shindo_jma(double mjma, double depth_km, double amplification);

/* Peak ground acceleration at a site; inputs are not checked. */
VARNEK_CORE_API double varnek_pga400(double mjma, double depth_km, double epicenter_lon,
                                     double epicenter_lat, double site_lon, double site_lat);

/* Instrumental intensity from PGA, at most 8.0; -1.0 when the PGA is not a finite
 * number above 0. */
VARNEK_CORE_API double varnek_pga_to_shindo(double pga_gal);

/* Regional intensity forecast --------------------------------------------- */

/* Request: {"mjma","depth_km","lon","lat","regions":[{"code","name","polygons",
 * "points":[{"lon","lat","arv"}],"centroid":[lon,lat]|null}]}. Answer:
 * {"forecast":[{"code","name","intensity"}],"warning_areas":[...]}, strongest
 * class first, the warning areas being the entries of class "5-" or above; an
 * unreadable request gives the error object. */
VARNEK_CORE_API char* varnek_forecast_jma(const char* request, size_t len);

/* Regional forecast over kept regions ------------------------------------- */

/* Gives the handle the regions varnek_forecast_jma_near chooses from, in place of any
 * it held. points holds point_count (longitude, latitude) pairs, ring after ring;
 * ring_ends one entry per ring, the index one past its last point; regions holds
 * region_count quadruples (centre longitude, centre latitude, radius km around the
 * centre, amplification) and region_ring_ends one entry per region, the index one past
 * its last ring (its outer ring first, then its holes). 0 kept; -1 null handle, or a
 * null array with a count above 0; -2 ends that fall or whose last is not the count
 * they divide. On a failure the handle keeps the regions it held. */
VARNEK_CORE_API int32_t varnek_core_set_forecast_regions(Core* core, const double* points,
                                                         size_t point_count,
                                                         const uint32_t* ring_ends,
                                                         size_t ring_count, const double* regions,
                                                         const uint32_t* region_ring_ends,
                                                         size_t region_count);

/* The kept regions one event reaches, with the class each may expect. A region is
 * reached when its centre lies within its radius plus 1.8 felt radii of the epicentre
 * (150 km up to magnitude 4.5, 200 km to 5, 400 km to 6, 700 km to 7, else 1000 km),
 * measured on the WGS-84 ellipsoid in whole km. Its class is estimated as
 * varnek_forecast_jma estimates a point: at the epicentre when one of its rings holds
 * it, else at the nearest point of its rings, with its amplification. Writes up to
 * capacity entries, strongest class first, regions of one class in kept order,
 * regions of class "0" left out: regions[i] the region's index among the kept ones
 * and classes[3*i ..] its class text ("1" .. "7") with a NUL after it. Returns how
 * many regions there are (only capacity of them written when more); -1 for a null
 * handle, or a null array with capacity above 0. */
VARNEK_CORE_API int64_t varnek_forecast_jma_near(const Core* core, double mjma, double depth_km,
                                                 double lon, double lat, uint32_t* regions,
                                                 char* classes, size_t capacity);

/* Map geometry ------------------------------------------------------------ */

/* Projects [longitude, latitude] points into screen pixels for a viewport.
 * Request: {"points":[[lon,lat],...],"viewport":{"width","height","center_lon",
 * "center_lat","zoom"}} (or the arrays [points, viewport] and [w,h,lon,lat,zoom]).
 * Result: [[x,y],...] in the given order; non-finite coordinates as null. */
VARNEK_CORE_API char* varnek_project_points(const char* request, size_t len);

/* Iso-line segments of level through a grid of values.
 * Grid: {"cols","rows","origin_lon","origin_lat","cell_lon","cell_lat","values"}
 * with values row after row from origin_lat southwards by cell_lat; it must hold
 * at least rows x cols numbers. Result: [[[lon,lat],[lon,lat]],...]. */
VARNEK_CORE_API char* varnek_contour(const char* grid, size_t len, double level);

/* Map rendering ----------------------------------------------------------- */

/* Renders a map scene for a viewport into drawing commands.
 * Scene: {"layers":[{"id","kind","style","features","indexed","min_zoom",
 * "max_zoom"},...]}; viewport as for varnek_project_points. Result: a JSON list
 * of commands, each {"cmd":"clear"|"fill"|"stroke"|"circle"|"text"|"image",...}
 * in screen pixels, starting with the clear. Refused input gives the error
 * object with every double quote of its message turned into an apostrophe. */
VARNEK_CORE_API char* varnek_render_frame(const char* scene, size_t scene_len,
                                          const char* viewport, size_t viewport_len);

#ifdef __cplusplus
}
#endif

#endif /* VARNEK_CORE_H */
