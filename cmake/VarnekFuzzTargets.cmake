# Every reader of outside input has a fuzz target: fuzz/<name>.cpp defines
# LLVMFuzzerTestOneInput, fuzz/corpus/<name>/ holds its seeds and every input
# that once crashed it. The fuzz build links each target with a small library of
# the sources it reads, named after the colon (varnek_fuzz_<library>); the test
# build replays each corpus against the real libraries ("core": the native core,
# anything else: the app library).
set(VARNEK_FUZZ_TARGETS
  core_json:core core_travel_table:core core_epicenter:core core_forecast:core
  core_regions:core core_project_points:core core_contour:core core_render_frame:core
  core_knet_colors:core
  settings_file:app feed_base64url:app feed_frames:app feed_token:app feed_handshake:app
  feed_catalog_records:app feed_resources:app feed_gzip_json:app
  bulletins_jma_xml:bulletins bulletins_feed_readers:bulletin_feeds
  dmdata_telegram:dmdata dmdata_answers:dmdata dmdata_token_answer:dmdata
  dmdata_oauth_callback:dmdata
  stations_frame:stations
  peers_lan_request:peers peers_rtc_messages:peers
  products_shakemap_grid:products products_feed_readers:products
  bounded_image:images
  tiles_cache_file:tiles tiles_answer_headers:tiles
  cloud_answers:cloud
  ntp_time_answer:messages obs_messages:messages monitoring_config:messages
  jshis_cache_file:jshis
  local_stores:stores
  plugins_protocol:plugins plugins_package:plugins)

#   varnek_for_each_fuzz_target(<function>): calls <function>(<name> <library>)
#   for every fuzz target, in the order above.
function(varnek_for_each_fuzz_target function)
  foreach(entry IN LISTS VARNEK_FUZZ_TARGETS)
    string(REPLACE ":" ";" name_and_library ${entry})
    cmake_language(CALL ${function} ${name_and_library})
  endforeach()
endfunction()
