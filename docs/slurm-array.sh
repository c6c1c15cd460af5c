#!/bin/bash
#SBATCH --job-name=tollwut-study
#SBATCH --array=1-8
#SBATCH --cpus-per-task=2
# One study over a SLURM job array: array task K of N runs shard K/N, and all
# shards write into one study folder on the cluster's shared file system.
#   sbatch --wait docs/slurm-array.sh && tollwut-stats --study study
# The study's options follow the script's name (with --seed, so that every
# shard makes the same plan); without any, the worked example below runs:
#   sbatch --wait --array=1-16 docs/slurm-array.sh --vary p=300:500:50 \
#     --replicates 40 --steps 800 --seed 7 --study /shared/big
# Shards that failed run again as a study resumed, N named by SHARDS:
#   SHARDS=16 sbatch --wait --array=3,11 docs/slurm-array.sh --resume /shared/big
# TOLLWUT_BATCH names the runner if it is not on the PATH; sbatch hands the
# submitting shell's environment to every task.
set -euo pipefail

if (($# == 0)); then
  set -- --vary p=300:500:100 --vary mig=4,8 --replicates 20 --steps 600 --seed 1 --study study
fi
K="$SLURM_ARRAY_TASK_ID"
N="${SHARDS:-$SLURM_ARRAY_TASK_COUNT}"
# Shards count from 1; an array 0-7 would run shard 0 and never shard 8.
if ((K < 1 || K > N)); then
  echo "slurm-array.sh: array task $K is no shard of 1..$N (use --array=1-N, or set SHARDS)" >&2
  exit 2
fi
exec "${TOLLWUT_BATCH:-tollwut-batch}" "$@" --shard "$K/$N" --jobs "${SLURM_CPUS_PER_TASK:-1}"
