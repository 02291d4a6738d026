# Build settings of the game: values that differ between builds but never at run time.
# Each can be overridden on the cmake command line, e.g. -DPO_LEADERBOARD_ID=...
set(PO_BUILD_SETTINGS "")

# Game-service identifiers: the game service issues one per leaderboard and per achievement,
# each 18 letters and digits. The defaults belong to no real service project; a release build
# sets its own.
set(PO_LEADERBOARD_ID "CgkIpumpkinorbitLB" CACHE STRING "Game-service id of the best-time leaderboard")

# One per achievement, in the order of AchieveName (state/AchieveName.h).
set(po_achievements TOMB LANTERN SKULL BROOM CAULDRON LOLLIPOP SWORD BOW STAFF APOCALYPSE
  BOMB SNOWFLAKE STAR DEATH KING)
set(po_index 1)
foreach(name ${po_achievements})
  if(po_index LESS 10)
    set(po_number "0${po_index}")
  else()
    set(po_number "${po_index}")
  endif()
  set(PO_ACHIEVEMENT_ID_${name} "CgkIpumpkinorbit${po_number}" CACHE STRING
    "Game-service id of the ${name} achievement")
  math(EXPR po_index "${po_index} + 1")
endforeach()

# Steps that unlock each incremental achievement.
set(PO_STEPS_BOMB 25 CACHE STRING "Bomb pickups that unlock the Bomb achievement")
set(PO_STEPS_SNOWFLAKE 25 CACHE STRING "Snowflake pickups that unlock the Snowflake achievement")
set(PO_STEPS_STAR 25 CACHE STRING "Star pickups that unlock the Star achievement")
set(PO_STEPS_DEATH 50 CACHE STRING "Deaths of the head that unlock the Death achievement")

# A wrong identifier would only show up as reports the service silently drops, so it stops the
# configuration instead.
set(po_ids PO_LEADERBOARD_ID)
foreach(name ${po_achievements})
  list(APPEND po_ids PO_ACHIEVEMENT_ID_${name})
endforeach()
set(po_seen "")
foreach(var ${po_ids})
  if(NOT "${${var}}" MATCHES "^[A-Za-z0-9]+$")
    message(FATAL_ERROR "${var} must be letters and digits only, got \"${${var}}\"")
  endif()
  string(LENGTH "${${var}}" po_length)
  if(NOT po_length EQUAL 18)
    message(FATAL_ERROR "${var} must be 18 characters long, got ${po_length} (\"${${var}}\")")
  endif()
  if("${${var}}" IN_LIST po_seen)
    message(FATAL_ERROR "${var} repeats the identifier \"${${var}}\"; every id must be different")
  endif()
  list(APPEND po_seen "${${var}}")
  list(APPEND PO_BUILD_SETTINGS "${var}=\"${${var}}\"")
endforeach()

foreach(name BOMB SNOWFLAKE STAR DEATH)
  set(var PO_STEPS_${name})
  if(NOT "${${var}}" MATCHES "^[1-9][0-9]?[0-9]?[0-9]?[0-9]?$")
    message(FATAL_ERROR "${var} must be a whole number from 1 to 99999, got \"${${var}}\"")
  endif()
  list(APPEND PO_BUILD_SETTINGS "${var}=${${var}}")
endforeach()

unset(po_achievements)
unset(po_index)
unset(po_number)
unset(po_ids)
unset(po_seen)
unset(po_length)

# Ad unit identifiers of the three rewarded advertisements, as the advertising service issues
# them: the publisher's account id, a slash and a ten-digit unit number. The defaults belong to
# no real account; a release build sets its own.
set(PO_AD_UNIT_CONTINUE "ca-app-pub-0000000000000000/1000000001" CACHE STRING
  "Ad unit id of the continue advertisement")
set(PO_AD_UNIT_COINS "ca-app-pub-0000000000000000/1000000002" CACHE STRING
  "Ad unit id of the coins advertisement")
set(PO_AD_UNIT_SPIN "ca-app-pub-0000000000000000/1000000003" CACHE STRING
  "Ad unit id of the re-spin advertisement")
set(po_seen "")
foreach(var PO_AD_UNIT_CONTINUE PO_AD_UNIT_COINS PO_AD_UNIT_SPIN)
  if(NOT "${${var}}" MATCHES "^[A-Za-z0-9-]+/[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
    message(FATAL_ERROR
      "${var} must be an account id, a slash and a ten-digit unit number, got \"${${var}}\"")
  endif()
  if("${${var}}" IN_LIST po_seen)
    message(FATAL_ERROR "${var} repeats the ad unit id \"${${var}}\"; every id must be different")
  endif()
  list(APPEND po_seen "${${var}}")
  list(APPEND PO_BUILD_SETTINGS "${var}=\"${${var}}\"")
endforeach()
unset(po_seen)
