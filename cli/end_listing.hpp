// What a link's end can be, for a form that offers the choices --end takes
// rather than its syntax: every family with its modes, drivers and receiver
// models; every name --end takes (a family, a chip, a board's
// microcontroller NAME or its USB bridge NAME:usb) with the clocks clock=
// names for it, the clock and the driver it runs without clock= or
// setting=; every receiver model receiver= takes; what a measured end
// begins with (its clock given: the rate measured); the separator of a
// list's entries beside the decimal comma and beside any other decimal
// separator (CrystalListSeparator); the frame's choices. One
// JSON object, read from calc's registries and from ParseEnd itself:
//   {"families": [{"name": "avr", "title": "...", "register": "UBRR",
//                  "clock_hz": 0, "modes": ["U2X=0", "U2X=1"],
//                  "drivers": ["avr-libc", ...], "receivers": ["avr-u2x0", ...]}, ...],
//    "ends": [{"name": "due", "kind": "board", "family": "sam3x-uart",
//              "title": "...", "uart": "UART (PA8/PA9)",
//              "clocks": [{"name": "mck", "hz": 84000000, "ppm": 0}, ...],
//              "clock": {"name": "crystal", "hz": 84000000, "ppm": 30} or null,
//              "driver": "ArduinoCore-sam" or null}, ...],
//    "receivers": ["avr-u2x0", ...],
//    "measured": "rate=", "list_separator": {"comma": ";", "other": ","},
//    "frame": {"data_bits": [5, 6, 7, 8, 9], "parity": ["N", "E", "O"],
//              "stop_bits": ["1", "1.5", "2"]}}
// A family's clock_hz is its own clock (it takes no clock=), 0 where the
// user gives one; an end's clock is the one it runs from where no clock= is
// given (a board's crystal, a chip's usual clock), null where it takes the
// link's frequency (or its family's own clock); its driver is the one it
// runs where neither setting=, mode= nor register= is given, null for the
// best setting. kind is "family", "chip", "board" or "bridge". A board's
// end that is no chip of the catalogue is left out (--end refuses it); an
// end refused alone for want of a receiver model is listed (it takes one).
#pragma once

#include <string>

namespace veltrano::cli {

std::string EndListingJson();

}  // namespace veltrano::cli
