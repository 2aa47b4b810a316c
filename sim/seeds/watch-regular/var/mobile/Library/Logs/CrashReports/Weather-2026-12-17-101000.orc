{"report_type": "109", "bundleID": "com.example.weather", "timestamp": "2026-12-17 10:10:00.00 +0000"}
Incident Identifier: 5D0C1E9A-7E2B-4A50-9F3A-0C7B2C1D9E01
Process:         Weather [412]
Identifier:      com.example.weather
Version:         1.2.0 (34)
Date/Time:       2026-12-17 10:10:00.000 +0000
Exception Type:  EXC_BAD_ACCESS (SIGSEGV)
Exception Codes: 0x0000000000000001, 0x0000000000000010

Thread 0 Crashed:
0   Weather    0x0000000100004000 main + 64
