// Raspberry Pi's RP2040 and the BCM2837/2711 mini UART and PL011, and the
// Pico and the Raspberry Pi 3 and 4.
#include "parts/part_rows.hpp"

namespace veltrano::parts {
namespace {

// The Pi 3's and 4's PL011 (UART0, ttyAMA0), on GPIO14/15 where an overlay
// moves Bluetooth off it, at the firmware's UART clock, set by Linux.
TBoardEnd PiPl011End(std::string_view chip) {
  return {.chip = chip,
          .uart = "UART0, the PL011 (GPIO14/15 with dtoverlay=disable-bt or miniuart-bt; "
                  "Bluetooth's otherwise)",
          .clock = {.name = "uart",
                    .hz = 48000000,
                    .accuracy = "48 MHz, init_uart_clock's default; its tolerance not found"},
          .driver = "linux-pl011"};
}

}  // namespace

TVendorParts RaspberryPiParts() {
  return {
      .chips =
          {
              {.name = "rp2040",
               .title = "RP2040, UART0 and UART1 (PL011)",
               .family = "pl011",
               .clocks = {{.name = "clk_peri", .hz = 125000000,
                           .accuracy = "clk_peri = clk_sys, 125 MHz after start (Pico SDK "
                                       "2.2.0 runtime_init_clocks.c); the crystal's tolerance"},
                          {.name = "usb", .hz = 48000000,
                           .accuracy = "48 MHz: the SDK moves clk_peri to the USB clock after "
                                       "a later system clock change (clocks.c)"}},
               .sdk = "pico-sdk",
               .source = "pico-sdk a1438df (2.2.0) platform_defs.h, runtime_init_clocks.c, "
                         "clocks.c, hardware_uart/uart.c; the ROSC's accuracy not found"},
              {.name = "bcm2837",
               .title = "BCM2837 mini UART (the Raspberry Pi 3's UART1)",
               .family = "mini-uart",
               .clocks = {{.name = "core", .hz = 250000000,
                           .accuracy = "the VPU core clock, fixed at 250 MHz by enable_uart=1 "
                                       "where the mini UART is the primary UART"},
                          {.name = "core400", .hz = 400000000,
                           .accuracy = "core_freq's default on the Pi 3, 400 MHz"}},
               .source = "BCM2711 ARM Peripherals 2.2.1 (the mini UART); raspberrypi/"
                         "documentation uart.adoc 021fe13, overclocking.adoc 09e9186"},
              {.name = "bcm2837-pl011",
               .title = "BCM2837 PL011 UART0 (the Raspberry Pi 3's ttyAMA0)",
               .family = "pl011",
               .clocks = {{.name = "uart", .hz = 48000000,
                           .accuracy = "the firmware's UART clock, init_uart_clock's default "
                                       "48 MHz; its tolerance not found"},
                          {.name = "uart3", .hz = 3000000,
                           .accuracy = "3 MHz, init_uart_clock's default before the firmware "
                                       "of August 2016 on the Pi 2 (the Pi 3 at 48 MHz already)"}},
               .source = "raspberrypi/documentation boot.adoc 01b0f1d (init_uart_clock), "
                         "uart.adoc 021fe13; raspberrypi/firmware issue 643"},
              {.name = "bcm2711-pl011",
               .title = "BCM2711 PL011 UART0 (the Raspberry Pi 4's ttyAMA0)",
               .family = "pl011",
               .clocks = {{.name = "uart", .hz = 48000000,
                           .accuracy = "the firmware's UART clock, init_uart_clock's default "
                                       "48 MHz; its tolerance not found"}},
               .source = "raspberrypi/documentation boot.adoc 01b0f1d (init_uart_clock), "
                         "uart.adoc 021fe13"},
              {.name = "bcm2711",
               .title = "BCM2711 mini UART (the Raspberry Pi 4's UART1)",
               .family = "mini-uart",
               .clocks = {{.name = "core", .hz = 250000000,
                           .accuracy = "the VPU core clock, fixed at 250 MHz by enable_uart=1 "
                                       "where the mini UART is the primary UART"},
                          {.name = "core500", .hz = 500000000,
                           .accuracy = "core_freq's default on the Pi 4, 500 MHz"}},
               .source = "BCM2711 ARM Peripherals 2.2.1; raspberrypi/documentation "
                         "uart.adoc 021fe13, overclocking.adoc 09e9186"},
          },
      .boards =
          {
              {.name = "pico",
               .title = "Raspberry Pi Pico: RP2040, UART0 on GPIO0/GPIO1; native USB",
               .mcu = {.chip = "rp2040",
                       .uart = "UART0 (GPIO0/GPIO1)",
                       .clock = {.name = "clk_peri",
                                 .hz = 125000000,
                                 .accuracy = "125 MHz from the 12 MHz crystal (XOSC_HZ); its "
                                             "tolerance not found"},
                       .driver = "pico-sdk"},
               .usb = {.uart = "none: the board has native USB and no bridge"},
               .source = "pico-sdk a1438df boards/pico.h (PICO_DEFAULT_UART 0, pins 0/1), "
                         "platform_defs.h"},
              {.name = "pi3",
               .title = "Raspberry Pi 3: the mini UART on GPIO14/15 (the primary UART)",
               .mcu = {.chip = "bcm2837",
                       .uart = "UART1, the mini UART (GPIO14/15), with Bluetooth on the PL011",
                       .clock = {.name = "core",
                                 .hz = 250000000,
                                 .accuracy = "250 MHz with enable_uart=1; its tolerance "
                                             "not found"}},
               .usb = {.uart = "none: GPIO14/15 are wired to no bridge"},
               .sides = {{.side = "pl011", .end = PiPl011End("bcm2837-pl011")}},
               .source = "raspberrypi/documentation uart.adoc 021fe13 (the primary UART and "
                         "the core clock, disable-bt and miniuart-bt), boot.adoc 01b0f1d"},
              {.name = "pi4",
               .title = "Raspberry Pi 4: the mini UART on GPIO14/15 (the primary UART)",
               .mcu = {.chip = "bcm2711",
                       .uart = "UART1, the mini UART (GPIO14/15), with Bluetooth on the PL011",
                       .clock = {.name = "core",
                                 .hz = 250000000,
                                 .accuracy = "250 MHz with enable_uart=1; its tolerance "
                                             "not found"}},
               .usb = {.uart = "none: GPIO14/15 are wired to no bridge"},
               .sides = {{.side = "pl011", .end = PiPl011End("bcm2711-pl011")}},
               .source = "raspberrypi/documentation uart.adoc 021fe13, boot.adoc 01b0f1d"},
          },
  };
}

}  // namespace veltrano::parts
