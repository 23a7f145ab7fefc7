// ARM PL011, the 16550 and the 8051 (pl011, 16550, 8051): the manuals'
// worked examples and printed settings; the Pico SDK's and Linux's drivers.
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../manual_examples.hpp"
#include "veltrano/generators/baud_generators.hpp"
#include "veltrano/test/family.hpp"

namespace veltrano {
namespace {

using test::DriverRow;
using test::ManualExample;
using test::PrintedSetting;
using test::TDriverRow;
using test::TManualExample;
using test::TPrintedSetting;

INSTANTIATE_TEST_SUITE_P(
    Arm16550And8051, ManualExample,
    ::testing::Values(
        // PL011 TRM example (230400 at 4 MHz), the 115200 case, RP2040.
        TManualExample{"PL011 TRM 4 MHz 230400", "pl011", 0, 4000000, 230400, "1/5", "231884.06",
                       "0.64"},
        TManualExample{"PL011 4 MHz 115200", "pl011", 0, 4000000, 115200, "2/11", "115107.91",
                       "-0.08"},
        TManualExample{"RP2040 125 MHz 115200", "pl011", 0, 125000000, 115200, "67/52", "115207.37",
                       "0.01"},
        TManualExample{"LH79524 guide 11.2896 MHz 460800", "pl011", 0, 11289600, 460800, "1/34",
                       "460800.00", "0.00"},
        // BCM2711 ARM Peripherals 2.2.1: at 250 MHz register 0 gives 31.25
        // MBd, and the lowest rate is 476 baud (register 65535).
        TManualExample{"BCM2711 mini UART 250 MHz, register 0", "mini-uart", 0, 250000000,
                       31250000, "0", "31250000.00", "0.00"},
        TManualExample{"BCM2711 mini UART 250 MHz, the lowest", "mini-uart", 0, 250000000, 476,
                       "65535", "476.84", "0.18"},
        // TL16C550C, 1.8432 MHz (errors printed without sign).
        TManualExample{"TL16C550C 1.8432 MHz 2000", "16550", 0, 1843200, 2000, "58", "1986.21",
                       "-0.69"},
        TManualExample{"TL16C550C 1.8432 MHz 110, printed 0.026", "16550", 0, 1843200, 110, "1047",
                       "110.03", "0.03"},
        TManualExample{"TL16C550C 1.8432 MHz 56000", "16550", 0, 1843200, 56000, "2", "57600.00",
                       "2.86"},
        TManualExample{"TL16C550C 1.8432 MHz 50", "16550", 0, 1843200, 50, "2304", "50.00", "0.00"},
        TManualExample{"TL16C554A 16 MHz 128000", "16550", 0, 16000000, 128000, "8", "125000.00",
                       "-2.34"},
        // C501 table: timer 1 reload values (11.059 MHz printed for 11.0592).
        TManualExample{"8051 11.0592 MHz 9600", "8051", 0, 11059200, 9600, "0xFD", "9600.00",
                       "0.00"},
        TManualExample{"8051 11.0592 MHz 19200 SMOD", "8051", 1, 11059200, 19200, "0xFD",
                       "19200.00", "0.00"},
        TManualExample{"8051 11.0592 MHz 1200", "8051", 0, 11059200, 1200, "0xE8", "1200.00",
                       "0.00"},
        TManualExample{"8051 12 MHz 62.5k SMOD", "8051", 1, 12000000, 62500, "0xFF", "62500.00",
                       "0.00"},
        TManualExample{"8051 6 MHz 110", "8051", 0, 6000000, 110, "0x72", "110.04", "0.03"}));

INSTANTIATE_TEST_SUITE_P(Arm16550And8051, PrintedSetting,
                         ::testing::Values(
                             // PL011 TRM Example: divider rounded to 1.078 before dividing, so
                             // 231911 and 0.656 % are printed; exact 231884.06, +0.64 %.
                             TPrintedSetting{"PL011 TRM 4 MHz 230400: 1/5", "pl011", 0, 4000000,
                                             230400, 69, "1/5", "231884.06", "0.64", true},
                             // TL16C554A Table 12 (16 MHz): 1800 with divisor 554 (+0.28 %); 556
                             // gives -0.08 %. The same table's 75, 150, 300, 600 and 1200 rows are
                             // not the nearest divisor either.
                             TPrintedSetting{"TL16C554A 16 MHz 1800: 554", "16550", 0, 16000000,
                                             1800, 554, "554", "1805.05", "0.28", false},
                             TPrintedSetting{"TL16C554A 16 MHz 1200: 834", "16550", 0, 16000000,
                                             1200, 834, "834", "1199.04", "-0.08", false}));

INSTANTIATE_TEST_SUITE_P(
    Arm16550And8051, DriverRow,
    ::testing::Values(
        // Pico SDK 2.x: div = 8 * clock / baud + 1, FBRD (div & 0x7F) >> 1,
        // IBRD raised to 1 above clock / 16 and cut to 65535 below.
        TDriverRow{"pl011", "pico-sdk", 125000000, 115200, 0, "67/52", "115207.37"},
        TDriverRow{"pl011", "pico-sdk", 150000000, 115200, 0, "81/24", "115207.37"},
        TDriverRow{"pl011", "pico-sdk", 48000000, 9600, 0, "312/32", "9600.00"},
        TDriverRow{"pl011", "pico-sdk", 125000000, 977517, 0, "8/0", "976562.50"},
        TDriverRow{"pl011", "pico-sdk", 125000000, 756, 0, "10334/0", "756.00"},
        TDriverRow{"pl011", "pico-sdk", 125000000, 10000000, 0, "1/0", "7812500.00"},
        TDriverRow{"pl011", "pico-sdk", 125000000, 100, 0, "65535/0", "119.21"},
        // 8 * 600 MHz wraps in 32 bits: div 4384, not 41667.
        TDriverRow{"pl011", "pico-sdk", 600000000, 115200, 0, "34/16", "1094890.51"},
        // Pico SDK 1.x: no + 1, FBRD ((div & 0x7F) + 1) / 2, 64 where the low
        // bits are 127: the 6-bit FBRD holds 0 of it.
        TDriverRow{"pl011", "pico-sdk-1", 125000000, 115200, 0, "67/52", "115207.37"},
        TDriverRow{"pl011", "pico-sdk-1", 125000000, 977517, 0, "7/0", "1116071.43", 0x40},
        TDriverRow{"pl011", "pico-sdk-1", 125000000, 756, 0, "10333/0", "756.07", 0x40},
        TDriverRow{"pl011", "pico-sdk-1", 125000000, 10000000, 0, "1/0", "7812500.00"},
        TDriverRow{"pl011", "pico-sdk-1", 125000000, 100, 0, "65535/0", "119.21"},
        // Linux amba-pl011: quot = (4 uartclk + baud / 2) / baud up to uartclk
        // / 16, the nearest divisor in 64ths (2010476 Bd: 1/31, where the
        // nearest rate is 1/32); IBRD keeps 16 bits of quot >> 6 (45 Bd:
        // 66666 runs 1130), none where it keeps 0 or 65535 with a fraction;
        // 4 * 1.2 GHz wraps in 32 bits.
        TDriverRow{"pl011", "linux-pl011", 48000000, 115200, 0, "26/3", "115176.96"},
        TDriverRow{"pl011", "linux-pl011", 48000000, 300, 0, "10000/0", "300.00"},
        TDriverRow{"pl011", "linux-pl011", 48000000, 2010476, 0, "1/31", "2021052.63"},
        TDriverRow{"pl011", "linux-pl011", 48000000, 3000000, 0, "1/0", "3000000.00"},
        TDriverRow{"pl011", "linux-pl011", 48000000, 3000001, std::nullopt},
        TDriverRow{"pl011", "linux-pl011", 3000000, 187500, 0, "1/0", "187500.00"},
        TDriverRow{"pl011", "linux-pl011", 48000000, 45, 0, "1130/43", "2653.29", 0x411AAB},
        TDriverRow{"pl011", "linux-pl011", 48234105, 46, std::nullopt},
        TDriverRow{"pl011", "linux-pl011", 48234600, 46, std::nullopt},
        TDriverRow{"pl011", "linux-pl011", 1200000000, 115200, 0, "68/32", "1094890.51", 0x1120},
        // Linux 8250: quot = (uartclk + 8 baud) / (16 baud) from uartclk / 16 /
        // 65535 to (uartclk + uartclk / 100) / 16; 56000 runs 57600.
        TDriverRow{"16550", "linux-8250", 1843200, 9600, 0, "12", "9600.00"},
        TDriverRow{"16550", "linux-8250", 1843200, 115200, 0, "1", "115200.00"},
        TDriverRow{"16550", "linux-8250", 1843200, 56000, 0, "2", "57600.00"},
        TDriverRow{"16550", "linux-8250", 1843200, 110, 0, "1047", "110.03"},
        TDriverRow{"16550", "linux-8250", 1843200, 116352, 0, "1", "115200.00"},
        TDriverRow{"16550", "linux-8250", 1843200, 116353, std::nullopt},
        TDriverRow{"16550", "linux-8250", 1843200, 230400, std::nullopt},
        TDriverRow{"16550", "linux-8250", 16000000, 16, 0, "62500", "16.00"},
        TDriverRow{"16550", "linux-8250", 16000000, 14, std::nullopt},
        // At the minimum rate, cut from 15.26 to 15, quot 66667 = 0x1046B:
        // DLM takes 0x04, DLL 0x6B, and the chip divides by 1131.
        TDriverRow{"16550", "linux-8250", 16000000, 15, 0, "1131", "884.17", 0x1046B},
        TDriverRow{"16550", "linux-8250", 1843200, 1, 0, "49664", "2.32", 0x1C200}));

// The drivers in the order --detail shows them.
TEST(Arm16550And8051Drivers, NamesAndOrder) {
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(test::DriverNames(test::Family("pl011")), (Names{"pico-sdk", "pico-sdk-1", "linux-pl011"}));
  EXPECT_EQ(test::DriverNames(test::Family("16550")), (Names{"linux-8250"}));
  EXPECT_TRUE(test::Family("8051").drivers.empty());
}

}  // namespace
}  // namespace veltrano
