{"report_type": "210", "bug_type": "210"}
panic(cpu 0 caller 0xfffffff007a1b2c4): watchdog timeout
