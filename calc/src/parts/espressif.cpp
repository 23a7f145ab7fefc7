// Espressif's ESP32 and ESP8266 chips, and the DevKitC and NodeMCU boards.
#include "parts/part_rows.hpp"

namespace veltrano::parts {
namespace {

// The ESP32-S3's and ESP32-C3's UART clocks (ESP-IDF clk_tree_defs.h).
std::vector<TNamedClock> S3Clocks() {
  return {{.name = "apb", .hz = 80000000,
           .accuracy = "APB 80 MHz, ESP-IDF's UART_SCLK_DEFAULT"},
          {.name = "xtal", .hz = 40000000,
           .accuracy = "XTAL 40 MHz, arduino-esp32's choice; the crystal's tolerance"},
          {.name = "rc_fast",
           .hz = 17500000,
           .ppm = 70000,
           .accuracy = "RC_FAST about 17.5 MHz +/-7 % (ESP-IDF clk_tree_defs.h; the "
                       "datasheet's table not read)"}};
}

// The boards' microcontrollers, the same whichever bridge a board carries.
TBoardEnd DevKitCMcu() {
  return {.chip = "esp32",
          .uart = "UART0 (its wiring to the bridge not read)",
          .clock = {.name = "apb",
                    .hz = 80000000,
                    .accuracy = "APB 80 MHz from the module's crystal; its tolerance not found"},
          .driver = "ESP-IDF"};
}
TBoardEnd NodeMcuMcu() {
  return {.chip = "esp8266",
          .uart = "UART0 (its wiring to the bridge not read)",
          .clock = {.name = "apb",
                    .hz = 80000000,
                    .accuracy = "80 MHz from the module's crystal; its tolerance not found"},
          .driver = "esp8266-core"};
}

}  // namespace

TVendorParts EspressifParts() {
  return {
      .chips =
          {
              {.name = "esp32",
               .title = "ESP32, UART0 to UART2",
               .family = "esp32",
               .clocks = {{.name = "apb", .hz = 80000000,
                           .accuracy = "APB 80 MHz, ESP-IDF's UART_SCLK_DEFAULT; the "
                                       "crystal's tolerance"},
                          {.name = "ref_tick", .hz = 1000000,
                           .accuracy = "REF_TICK 1 MHz, which arduino-esp32 takes up to "
                                       "250000 baud"},
                          {.name = "rc_fast",
                           .hz = 8500000,
                           .ppm = 70000,
                           .accuracy = "RC_FAST about 8.5 MHz +/-7 % (ESP-IDF clk_tree_defs.h; "
                                       "the datasheet's table not read)"}},
               .sdk = "ESP-IDF",
               .source = "ESP-IDF soc/esp32 clk_tree_defs.h, hal/esp32 uart_ll.h (01b912a9); "
                         "arduino-esp32 a509e2b esp32-hal-uart.c"},
              {.name = "esp32-s3",
               .title = "ESP32-S3, UART0 to UART2",
               .family = "esp32-s3",
               .clocks = S3Clocks(),
               .sdk = "ESP-IDF",
               .source = "ESP-IDF soc/esp32s3 clk_tree_defs.h; arduino-esp32 a509e2b"},
              {.name = "esp32-c3",
               .title = "ESP32-C3, UART0 and UART1",
               .family = "esp32-s3",
               .clocks = S3Clocks(),
               .sdk = "ESP-IDF",
               .source = "ESP-IDF soc/esp32c3 clk_tree_defs.h; arduino-esp32 a509e2b"},
              {.name = "esp8266",
               .title = "ESP8266, UART0 and UART1",
               .family = "esp8266",
               .clocks = {{.name = "apb", .hz = 80000000,
                           .accuracy = "80 MHz, ESP8266_CLOCK; the crystal's tolerance"}},
               .sdk = "esp8266-core",
               .source = "esp8266/Arduino esp8266_peri.h 1368a82, uart.cpp 0a25866; "
                         "Espressif's manual not found"},
          },
      .boards =
          {
              {.name = "esp32-devkitc",
               .title = "ESP32 DevKitC with the CP2102",
               .mcu = DevKitCMcu(),
               .usb = {.chip = "cp2102", .uart = "CP2102", .driver = "cp210x"},
               .source = "ESP-IDF and arduino-esp32 as for the esp32 chip; the board's "
                         "schematic not read"},
              {.name = "esp32-devkitc-ch340",
               .title = "ESP32 DevKitC with a CH340",
               .mcu = DevKitCMcu(),
               .usb = {.chip = "ch340g", .uart = "CH340", .driver = "ch341"},
               .source = "ESP-IDF and arduino-esp32 as for the esp32 chip; the board's "
                         "schematic not read"},
              {.name = "nodemcu",
               .title = "NodeMCU ESP8266 with the CP2102",
               .mcu = NodeMcuMcu(),
               .usb = {.chip = "cp2102", .uart = "CP2102", .driver = "cp210x"},
               .source = "esp8266/Arduino uart.cpp 0a25866; the board's schematic not read"},
              {.name = "nodemcu-ch340",
               .title = "NodeMCU ESP8266 with a CH340",
               .mcu = NodeMcuMcu(),
               .usb = {.chip = "ch340g", .uart = "CH340", .driver = "ch341"},
               .source = "esp8266/Arduino uart.cpp 0a25866; the board's schematic not read"},
          },
  };
}

}  // namespace veltrano::parts
