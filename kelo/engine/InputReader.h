#pragma once
// Line-oriented reader of the solver input with validation (filled in with the reading layer).
class CInputReader {
public:
};
