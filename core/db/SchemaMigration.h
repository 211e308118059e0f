#pragma once
// One numbered, forward-only step of the system schema. Its statements run in one write
// transaction together with the row that records it; {IDENTITY}, {TIMESTAMP} and
// {NULLS_FIRST} are expanded per engine (DbDialect::ExpandDdl).

#include <string>
#include <vector>

struct SchemaMigration {
  int version = 0;
  std::string name;
  std::vector<std::string> statements;
};

// Every migration this program knows, in version order (1, 2, …). Later issues append.
const std::vector<SchemaMigration>& SchemaMigrations();
